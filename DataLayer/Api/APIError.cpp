/*
 * Builds the four API error kinds through named factories, each storing its code, server text or
 * description and passing a readable message built from them to Support::Error.
 */
#include "DataLayer/Api/APIError.h"

namespace DataLayer {

namespace {
// Each kind formats differently: http(404) reads "HTTP status 404", server(403, "No account")
// reads "server code 403: No account", and a server error without text drops the colon.
QString describe(APIError::Kind kind, qint64 code, const std::optional<QString>& message, const QString& description)
{
    switch (kind) {
    case APIError::Kind::transport:
        return QStringLiteral("transport error %1").arg(code);
    case APIError::Kind::http:
        return QStringLiteral("HTTP status %1").arg(code);
    case APIError::Kind::server:
        return QStringLiteral("server code %1%2").arg(code).arg(message ? QStringLiteral(": ") + *message : QString());
    case APIError::Kind::decoding:
        return QStringLiteral("decoding failed: %1").arg(description);
    }
    // Reached only with a value outside the enum's four kinds.
    return {};
}
} // namespace

APIError::APIError(Kind kind, qint64 code, std::optional<QString> serverMessage, QString description)
    : Error(describe(kind, code, serverMessage, description)),
      m_kind(kind),
      m_code(code),
      m_serverMessage(std::move(serverMessage)),
      m_description(std::move(description))
{
}

APIError APIError::transport(int code)
{
    return APIError(Kind::transport, code, std::nullopt, {});
}

APIError APIError::http(int status)
{
    return APIError(Kind::http, status, std::nullopt, {});
}

APIError APIError::server(qint64 code, std::optional<QString> message)
{
    return APIError(Kind::server, code, std::move(message), {});
}

APIError APIError::decoding(QString description)
{
    return APIError(Kind::decoding, 0, std::nullopt, std::move(description));
}

std::optional<QString> APIError::serverReason() const
{
    // "Success" counts as no reason, so a non-200 envelope carrying that text shows no server
    // message.
    if (m_kind != Kind::server || !m_serverMessage || m_serverMessage->isEmpty()
        || *m_serverMessage == QStringLiteral("Success"))
        return std::nullopt;
    return m_serverMessage;
}

bool APIError::operator==(const APIError& other) const
{
    // Compares the fields, not the base message text, which is built from them anyway.
    return m_kind == other.m_kind && m_code == other.m_code && m_serverMessage == other.m_serverMessage
        && m_description == other.m_description;
}

} // namespace DataLayer

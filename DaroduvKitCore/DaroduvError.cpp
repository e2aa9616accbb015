/*
 * Builds each kind of DaroduvError with its fields and a fixed message, and picks the text that
 * logs show for any exception.
 */
#include "DaroduvKitCore/DaroduvError.h"

namespace DaroduvKitCore {

DaroduvError::DaroduvError(Kind kind) : m_kind(kind) {}

DaroduvError DaroduvError::network(QString underlying)
{
    DaroduvError error(Kind::network);
    error.m_underlying = std::move(underlying);
    error.setMessage(QStringLiteral("Network error: ") + error.m_underlying);
    return error;
}

DaroduvError DaroduvError::server(int status, QString code, QString message)
{
    DaroduvError error(Kind::server);
    error.m_status = status;
    error.m_code = std::move(code);
    error.m_serverMessage = std::move(message);
    // Example: server(404, "not_found", "No such user") reads "Server error 404 (not_found): No
    // such user".
    error.setMessage(QStringLiteral("Server error %1 (%2): %3").arg(status).arg(error.m_code, error.m_serverMessage));
    return error;
}

DaroduvError DaroduvError::notConfigured()
{
    DaroduvError error(Kind::notConfigured);
    error.setMessage(QStringLiteral("Daroduv is not configured. Call Daroduv.configure(apiKey:) at launch."));
    return error;
}

DaroduvError DaroduvError::invalidResponse()
{
    DaroduvError error(Kind::invalidResponse);
    error.setMessage(QStringLiteral("Invalid server response"));
    return error;
}

QString localizedDescription(const std::exception& error)
{
    // A DaroduvError gives its built message; any other exception gives its what() text, read as
    // UTF-8.
    if (const auto* kit = dynamic_cast<const DaroduvError*>(&error))
        return kit->errorDescription();
    return QString::fromUtf8(error.what());
}

} // namespace DaroduvKitCore

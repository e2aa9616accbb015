#pragma once

#include "Support/Errors.h"

#include <QString>
#include <optional>

namespace DataLayer {

// The errors of a request to the app's server.
class APIError : public Support::Error {
public:
    enum class Kind {
        transport, // below HTTP: the URL-loading code (TransportError codes of Platform/Http)
        http,      // an answer whose status is outside 200 to 299
        server,    // an envelope whose code is not 200, with the envelope's "result" text
        decoding,  // an answer or a wire record that cannot be read
    };

    static APIError transport(int code);
    static APIError http(int status);
    static APIError server(qint64 code, std::optional<QString> message);
    static APIError decoding(QString description);

    Kind kind() const { return m_kind; }
    // The transport code, the HTTP status or the envelope code.
    qint64 code() const { return m_code; }
    // The envelope's "result" text of a server error.
    std::optional<QString> serverMessage() const { return m_serverMessage; }
    // Why a decoding failed.
    QString description() const { return m_description; }

    // The server's message of a server error, unless it is missing, empty or exactly "Success".
    std::optional<QString> serverReason() const override;

    bool operator==(const APIError& other) const;

private:
    APIError(Kind kind, qint64 code, std::optional<QString> serverMessage, QString description);

    Kind m_kind;
    qint64 m_code = 0;
    std::optional<QString> m_serverMessage;
    QString m_description;
};

} // namespace DataLayer

#pragma once

#include "Support/Errors.h"

#include <QString>

namespace DaroduvKitCore {

// The kit's error. Its description never holds a URL, the API key or a user attribute.
class DaroduvError : public Support::Error {
public:
    enum class Kind { network, server, notConfigured, invalidResponse };

    static DaroduvError network(QString underlying);
    static DaroduvError server(int status, QString code, QString message);
    static DaroduvError notConfigured();
    static DaroduvError invalidResponse();

    Kind kind() const { return m_kind; }
    QString underlying() const { return m_underlying; }
    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString serverMessage() const { return m_serverMessage; }

    QString errorDescription() const { return message(); }
    bool isCancellation() const { return false; }

private:
    explicit DaroduvError(Kind kind);

    Kind m_kind;
    QString m_underlying;
    int m_status = 0;
    QString m_code;
    QString m_serverMessage;
};

// The text every log line uses for a failure: a DaroduvError's description, else the exception's text.
QString localizedDescription(const std::exception& error);

} // namespace DaroduvKitCore

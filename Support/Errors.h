#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace Support {

// Base of every feature error. Feature errors add a `kind` enum and their payload.
class Error : public std::exception {
public:
    Error() = default;
    explicit Error(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    const char* what() const noexcept override { return m_what.constData(); }
    // A developer-facing description; never a user-facing text.
    QString message() const { return m_message; }
    // The server's refusal text, where the server gave one.
    virtual std::optional<QString> serverReason() const { return std::nullopt; }

protected:
    void setMessage(QString message)
    {
        m_message = std::move(message);
        m_what = m_message.toUtf8();
    }

private:
    QString m_message;
    QByteArray m_what;
};

// A cancelled wait or job. Deliberately not an `Error`: a `catch (const Error&)` never swallows it,
// and it is never shown to a user.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

bool isCancellation(const std::exception_ptr& error);

} // namespace Support

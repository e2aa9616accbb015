#pragma once

#include "Support/Errors.h"

#include <QString>
#include <optional>

namespace Domain {

// Why a chat or inbox action was refused before anything was sent. The screens word it; a blocked link's
// reason is the server's own text and reaches the user unchanged.
class ChatError : public Support::Error {
public:
    enum class Kind {
        // The message holds a web link the server refuses; `reason()` says why.
        blockedLink,
        // An empty text, a meme without id, or a reaction that is not offered.
        empty,
        // The viewer lacks the right for the change.
        notAllowed,
        // A chat was to be started with nobody but the viewer.
        noOneToChatWith,
    };

    explicit ChatError(Kind kind);
    static ChatError blockedLink(QString reason);

    Kind kind() const { return m_kind; }
    // The server's reason of a blocked link (possibly empty); the empty text for every other kind.
    const QString& reason() const { return m_reason; }
    std::optional<QString> serverReason() const override;

    // Blocked links compare their reasons exactly; the other kinds compare by kind alone.
    bool operator==(const ChatError& other) const { return m_kind == other.m_kind && m_reason == other.m_reason; }

private:
    ChatError(Kind kind, QString reason);

    Kind m_kind;
    QString m_reason;
};

} // namespace Domain

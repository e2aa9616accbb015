/*
 * Builds chat errors whose message comes from their kind, keeping a reason from the server that
 * only blocked links report.
 */
#include "Domain/Chat/ChatError.h"

namespace Domain {

namespace {
QString describeChatError(ChatError::Kind kind)
{
    switch (kind) {
    case ChatError::Kind::blockedLink: return QStringLiteral("the message holds a link the server refuses");
    case ChatError::Kind::empty: return QStringLiteral("nothing to send");
    case ChatError::Kind::notAllowed: return QStringLiteral("not allowed for this viewer");
    case ChatError::Kind::noOneToChatWith: return QStringLiteral("no one to chat with");
    }
    // Reached only for a value outside the enumerators, giving an empty message.
    return {};
}
} // namespace

ChatError::ChatError(Kind kind) : ChatError(kind, QString()) {}

ChatError::ChatError(Kind kind, QString reason)
    : Support::Error(describeChatError(kind)), m_kind(kind), m_reason(std::move(reason))
{
}

ChatError ChatError::blockedLink(QString reason)
{
    return ChatError(Kind::blockedLink, std::move(reason));
}

// A reason passed with any other kind is kept but never returned.
std::optional<QString> ChatError::serverReason() const
{
    if (m_kind == Kind::blockedLink)
        return m_reason;
    return std::nullopt;
}

} // namespace Domain

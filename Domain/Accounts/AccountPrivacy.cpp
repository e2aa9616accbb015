/*
 * Converts the messages-from setting to and from its stored text, "everyone" or "following".
 */
#include "Domain/Accounts/AccountPrivacy.h"

namespace Domain {

QString rawValue(AccountPrivacy::MessagesFrom messagesFrom)
{
    return messagesFrom == AccountPrivacy::MessagesFrom::following ? QStringLiteral("following")
                                                                     : QStringLiteral("everyone");
}

std::optional<AccountPrivacy::MessagesFrom> messagesFrom(QStringView rawValue)
{
    // Tries each value in allMessagesFrom order; "Following" or a padded string gives nothing.
    for (AccountPrivacy::MessagesFrom candidate : allMessagesFrom()) {
        if (rawValue == Domain::rawValue(candidate))
            return candidate;
    }
    return std::nullopt;
}

const QList<AccountPrivacy::MessagesFrom>& allMessagesFrom()
{
    // Lists every enumerator once, so a new one must be added here for messagesFrom to parse it.
    static const QList<AccountPrivacy::MessagesFrom> all{AccountPrivacy::MessagesFrom::everyone,
                                                         AccountPrivacy::MessagesFrom::following};
    return all;
}

} // namespace Domain

/*
 * Holds the emoji a viewer may react with, plus the arithmetic on a list of reactions. `mine`
 * finds the viewer's reaction. `applying` takes the account out of every reaction, puts it into
 * the chosen emoji's reaction, and sorts the list by count.
 */
#include "Domain/Chat/MessageReaction.h"

#include <algorithm>
#include <limits>

namespace Domain {

const QStringList& MessageReaction::choices()
{
    static const QStringList list{
        QStringLiteral("\U0001F602"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F525"),
        QStringLiteral("\U0001F62E"), QStringLiteral("\U0001F622"), QStringLiteral("\U0001F44D"),
    };
    return list;
}

const QStringList& MessageReaction::more()
{
    static const QStringList list{
        QStringLiteral("\U0001F480"), QStringLiteral("\U0001F923"), QStringLiteral("\U0001F62D"),
        QStringLiteral("\U0001F979"), QStringLiteral("\U0001F60D"), QStringLiteral("\U0001F914"),
        QStringLiteral("\U0001F644"), QStringLiteral("\U0001F621"), QStringLiteral("\U0001F92F"),
        QStringLiteral("\U0001F976"), QStringLiteral("\U0001F921"), QStringLiteral("\U0001F4AF"),
        QStringLiteral("\U0001F440"), QStringLiteral("\U0001F64F"), QStringLiteral("\U0001F44F"),
        QStringLiteral("\U0001F389"), QStringLiteral("\U0001F608"), QStringLiteral("\U0001FAE1"),
        QStringLiteral("\U0001F91D"), QStringLiteral("\U0001F44E"), QStringLiteral("\U0001F5FF"),
        QStringLiteral("\U0001F410"), QStringLiteral("\u2728"),     QStringLiteral("\U0001F4A9"),
    };
    return list;
}

bool MessageReaction::isOffered(const QString& emoji)
{
    // Both lists are searched and texts compared exactly, so an emoji from either list is
    // accepted.
    return choices().contains(emoji) || more().contains(emoji);
}

bool MessageReaction::includes(const std::optional<QString>& accountId) const
{
    return accountId && accountIds.contains(*accountId);
}

std::optional<QString> MessageReaction::mine(const QList<MessageReaction>& reactions,
                                             const std::optional<QString>& accountId)
{
    // A missing account has no reaction; otherwise the first reaction that lists it wins.
    if (!accountId)
        return std::nullopt;
    for (const MessageReaction& reaction : reactions) {
        if (reaction.includes(accountId))
            return reaction.emoji;
    }
    return std::nullopt;
}

QList<MessageReaction> MessageReaction::applying(const std::optional<QString>& emoji, const QString& accountId,
                                                 QList<MessageReaction> reactions)
{
    // Take the account out: one less per reaction that lists it, however often it is listed.
    QList<MessageReaction> remaining;
    // Room for one more entry, for an emoji that may be added below.
    remaining.reserve(reactions.size() + 1);
    for (MessageReaction& reaction : reactions) {
        if (reaction.accountIds.contains(accountId)) {
            // Compared before subtracting, so a hostile count at the bottom of the range cannot overflow.
            if (reaction.count <= 1)
                continue;
            reaction.count -= 1;
            reaction.accountIds.removeAll(accountId);
        }
        remaining.append(std::move(reaction));
    }
    // Put it in again.
    if (emoji) {
        auto same = std::find_if(remaining.begin(), remaining.end(),
                                 [&emoji](const MessageReaction& reaction) { return reaction.emoji == *emoji; });
        if (same != remaining.end()) {
            // The count stops at the largest qint64 instead of wrapping, but the account is still
            // listed.
            if (same->count < std::numeric_limits<qint64>::max())
                same->count += 1;
            same->accountIds.append(accountId);
        } else {
            // An emoji nobody used yet starts at count 1, listing only this account.
            remaining.append(MessageReaction{*emoji, 1, {accountId}});
        }
    }
    // The stable sort keeps equal counts in their previous order, so a new emoji goes after others
    // of the same count. Example: moving from [A:2, B:1] to B gives [A:1, B:2], then [B:2, A:1].
    std::stable_sort(remaining.begin(), remaining.end(),
                     [](const MessageReaction& a, const MessageReaction& b) { return a.count > b.count; });
    return remaining;
}

} // namespace Domain

/*
 * Derives what the screens need about a thread from its server data. people() drops the bot
 * account, and isGroup, others, title and memberCount build on it, so the bot never counts as a
 * person. withEveryone swaps a partial member list for a full one while keeping mute flags.
 */
#include "Domain/Chat/ChatThread.h"

#include "Support/Localization.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace Domain {

QList<ChatParticipant> ChatThread::people() const
{
    QList<ChatParticipant> result;
    result.reserve(participants.size());
    for (const ChatParticipant& participant : participants) {
        if (participant.id() != ChatMessage::botAccountId)
            result.append(participant);
    }
    return result;
}

bool ChatThread::isGroup() const
{
    if (isPublic)
        return false;
    // Two people plus the bot make no group; a name makes one even with two.
    return name.has_value() || people().size() >= 3;
}

bool ChatThread::canPin(const std::optional<Account>& account) const
{
    if (!account)
        return false;
    if (ownerId && *ownerId == account->id)
        return true;
    if (account->isModerator || account->isAdmin())
        return true;
    if (isPublic)
        return account->isCurator;
    return false;
}

bool ChatThread::isOwned(const std::optional<QString>& accountId) const
{
    return ownerId && accountId && *ownerId == *accountId;
}

bool ChatThread::isUnread(const std::optional<QString>& viewerId) const
{
    if (isMarkedUnread)
        return true;
    // Without a latest message, or once it is read, only the viewer's mark makes the thread
    // unread.
    if (!latestMessage || latestMessage->isRead)
        return false;
    if (!viewerId)
        return true;
    // The viewer's own last message never makes a thread unread.
    return latestMessage->authorId != *viewerId;
}

QList<ChatParticipant> ChatThread::others(const std::optional<QString>& accountId) const
{
    QList<ChatParticipant> result = people();
    if (accountId)
        result.removeIf([&accountId](const ChatParticipant& participant) { return participant.id() == *accountId; });
    return result;
}

QString ChatThread::title(const std::optional<QString>& viewerId) const
{
    // An empty name falls through to the usernames, though isGroup still counts it.
    if (name && !name->isEmpty())
        return *name;
    QStringList usernames;
    for (const ChatParticipant& participant : others(viewerId)) {
        if (participant.account.username)
            usernames.append(*participant.account.username);
    }
    if (!usernames.isEmpty())
        return usernames.join(QStringLiteral(", "));
    return Support::Localization::text("Just you");
}

qint64 ChatThread::memberCount() const
{
    // Example: three participants including the bot and a server count of 5 give listed 2 and
    // counted 4, so 4; with no count, counted becomes -1 and listed wins.
    const qint64 listed = people().size();
    qint64 counted = participantCount.value_or(0);
    const bool listsBot = std::any_of(participants.begin(), participants.end(), [](const ChatParticipant& p) {
        return p.id() == ChatMessage::botAccountId;
    });
    // The bound check keeps the subtraction from wrapping.
    if (listsBot && counted > std::numeric_limits<qint64>::min())
        counted -= 1;
    return std::max(listed, counted);
}

bool ChatThread::listsSomeMembers() const
{
    return participantCount && *participantCount > participants.size();
}

ChatThread ChatThread::withEveryone(const QList<ChatParticipant>& everyone) const
{
    // Flags carry over only as true: a member of the full list muted in either list ends up muted.
    QSet<QString> muted;
    for (const ChatParticipant& participant : participants) {
        if (participant.isMuted)
            muted.insert(participant.id());
    }
    ChatThread copy = *this;
    copy.participants = everyone;
    for (ChatParticipant& participant : copy.participants) {
        if (muted.contains(participant.id()))
            participant.isMuted = true;
    }
    // With the list complete, listsSomeMembers turns false.
    copy.participantCount = std::nullopt;
    return copy;
}

bool ChatThread::isMuted(const std::optional<QString>& accountId) const
{
    if (!accountId)
        return false;
    for (const ChatParticipant& participant : participants) {
        if (participant.id() == *accountId)
            return participant.isMuted;
    }
    return false;
}

qint64 ChatThread::pointsToJoin(qint64 score) const
{
    // Worked in a wider type: hostile scores at the ends of the range cannot overflow.
    const __int128 missing = __int128(minimumScore) - __int128(score);
    if (missing <= 0)
        return 0;
    // Example: minimum 100 and score 40 give 60; any score at or above the minimum gives 0.
    return missing > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max() : qint64(missing);
}

} // namespace Domain

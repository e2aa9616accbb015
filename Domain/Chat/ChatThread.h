#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatMessage.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// A member of a chat thread.
struct ChatParticipant {
    Account account;
    // This member has muted the thread.
    bool isMuted = false;
    bool hasJoined = false;

    const QString& id() const { return account.id; }

    bool operator==(const ChatParticipant&) const = default;
};

// A direct chat, a private group or a public room.
struct ChatThread {
    // A public room whose minimum score is above this is the reviewers' room.
    static constexpr qint64 reviewersThreshold = 49999;

    QString id;
    // A name counts when present, even when empty.
    std::optional<QString> name;
    std::optional<QUrl> imageURL;
    std::optional<QString> ownerId;
    // As listed by the server: possibly only some members, possibly with the bot account.
    QList<ChatParticipant> participants;
    std::optional<ChatMessage> latestMessage;
    std::optional<ChatMessage> pinnedMessage;
    bool isPublic = false;
    // The viewer pinned the thread in the inbox.
    bool isPinned = false;
    std::optional<Support::Date> lastActivity;
    std::optional<QString> emoji;
    std::optional<QString> colorHex;
    // The score an account needs to join a public room.
    qint64 minimumScore = 0;
    std::optional<Support::Date> createdAt;
    // The viewer marked the thread unread.
    bool isMarkedUnread = false;
    // The total number of members, when the server says.
    std::optional<qint64> participantCount;

    // The participants without the bot account, in order.
    QList<ChatParticipant> people() const;
    // Not public, and three or more people or a name.
    bool isGroup() const;
    // The owner, a moderator or an admin anywhere; a curator in public rooms.
    bool canPin(const std::optional<Account>& account) const;
    bool isOwned(const std::optional<QString>& accountId) const;
    bool isUnread(const std::optional<QString>& viewerId) const;
    // The people without the given account; all of them without an id.
    QList<ChatParticipant> others(const std::optional<QString>& accountId) const;
    // The name when not empty, else the other people's user names, else the localized "Just you".
    QString title(const std::optional<QString>& viewerId) const;
    qint64 memberCount() const;
    // The server counts more members than are listed.
    bool listsSomeMembers() const;
    // The thread with the full member list in place of a partial one; members muted in the current list stay
    // muted, and the count is dropped.
    ChatThread withEveryone(const QList<ChatParticipant>& everyone) const;
    bool isMuted(const std::optional<QString>& accountId) const;
    qint64 pointsToJoin(qint64 score) const;
    bool isReviewersChat() const { return isPublic && minimumScore > reviewersThreshold; }

    bool operator==(const ChatThread&) const = default;
};

// One page of the inbox list.
struct ChatThreadPage {
    // In the order received.
    QList<ChatThread> threads;
    // The cursor of the next, older page; none when nothing older remains.
    std::optional<QString> nextBefore;
};

} // namespace Domain

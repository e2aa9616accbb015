#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The kinds of in-app notifications and pushes, with the numbers the server's records and payloads use.
enum class NotificationKind {
    comment = 0,
    vote = 1,
    popular = 2,
    commentOnYours = 3,
    newMeme = 4,
    newFollower = 5,
    mention = 6,
    hashtag = 7,
    newMessage = 8,
    newTemplate = 9,
    chatMention = 10,
    commentLike = 11,
    achievement = 12,
    featured = 13,
    featuredMeme = 14,
    commentReply = 15,
    pranked = 17,
    unpranked = 18,
    roleGranted = 19,
    awarded = 20,
};

qint64 rawValue(NotificationKind kind);
// None for a number that is no kind (16, negatives, anything above 20).
std::optional<NotificationKind> notificationKind(qint64 rawValue);
const QList<NotificationKind>& allNotificationKinds();
QString emoji(NotificationKind kind);

} // namespace Domain

/*
 * Maps notification kinds to and from their raw numbers and to a display string. The raw number is
 * the enum value itself; the reverse lookup only accepts numbers found in one ordered list of
 * every kind, and emoji groups related kinds under a shared string.
 */
#include "Domain/App/NotificationKind.h"

#include <algorithm>

namespace Domain {

qint64 rawValue(NotificationKind kind)
{
    return static_cast<qint64>(kind);
}

const QList<NotificationKind>& allNotificationKinds()
{
    using K = NotificationKind;
    // Built once on first use and shared by reference; it lists all twenty kinds in ascending raw
    // order, with 16 absent as in the enum.
    static const QList<NotificationKind> kinds{
        K::comment,     K::vote,        K::popular,      K::commentOnYours, K::newMeme,
        K::newFollower, K::mention,     K::hashtag,      K::newMessage,     K::newTemplate,
        K::chatMention, K::commentLike, K::achievement,  K::featured,       K::featuredMeme,
        K::commentReply, K::pranked,    K::unpranked,    K::roleGranted,    K::awarded,
    };
    return kinds;
}

std::optional<NotificationKind> notificationKind(qint64 rawValue)
{
    const auto& kinds = allNotificationKinds();
    // A linear search over the list, so only listed numbers map back: 12 gives achievement, while
    // 16 or -1 gives none.
    const auto it = std::find_if(kinds.begin(), kinds.end(),
                                 [rawValue](NotificationKind kind) { return static_cast<qint64>(kind) == rawValue; });
    if (it == kinds.end())
        return std::nullopt;
    return *it;
}

QString emoji(NotificationKind kind)
{
    // Related kinds share a string, such as the three comment kinds, or vote and comment likes.
    switch (kind) {
    case NotificationKind::comment:
    case NotificationKind::commentOnYours:
    case NotificationKind::commentReply:
        return QStringLiteral("\U0001F4AC");
    case NotificationKind::vote:
    case NotificationKind::commentLike:
        return QStringLiteral("\U0001F602");
    case NotificationKind::popular:
        return QStringLiteral("\U0001F525");
    case NotificationKind::newMeme:
        return QStringLiteral("\U0001F195");
    case NotificationKind::newFollower:
        return QStringLiteral("\U0001F44B");
    case NotificationKind::mention:
    case NotificationKind::chatMention:
        return QStringLiteral("\U0001F4E3");
    case NotificationKind::hashtag:
        return QStringLiteral("#\uFE0F\u20E3");
    case NotificationKind::newMessage:
        return QStringLiteral("\u2709\uFE0F");
    case NotificationKind::newTemplate:
        return QStringLiteral("\U0001F5BC\uFE0F");
    case NotificationKind::achievement:
        return QStringLiteral("\U0001F3C6");
    case NotificationKind::featured:
    case NotificationKind::featuredMeme:
        return QStringLiteral("\u2B50\uFE0F");
    case NotificationKind::pranked:
        return QStringLiteral("\U0001F608");
    case NotificationKind::unpranked:
        return QStringLiteral("\U0001F513");
    case NotificationKind::roleGranted:
        return QStringLiteral("\u26A1\uFE0F");
    case NotificationKind::awarded:
        return QStringLiteral("\U0001F3C5");
    }
    // Reached only for a value outside the enumerators, which yields an empty string.
    return QString();
}

} // namespace Domain

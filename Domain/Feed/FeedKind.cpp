/*
 * Maps each FeedKind to the raw text the server uses and back again. Parsing walks allFeedKinds
 * and compares each kind's raw text, so a new kind needs both a switch case and an entry in that
 * list.
 */
#include "Domain/Feed/FeedKind.h"

namespace Domain {

QString rawValue(FeedKind kind)
{
    switch (kind) {
    case FeedKind::popular: return QStringLiteral("popular");
    case FeedKind::newest: return QStringLiteral("new");
    case FeedKind::following: return QStringLiteral("following");
    }
    // Reached only for a value outside the enumerators, which yields an empty text.
    return {};
}

const QList<FeedKind>& allFeedKinds()
{
    static const QList<FeedKind> kinds{FeedKind::popular, FeedKind::newest, FeedKind::following};
    return kinds;
}

std::optional<FeedKind> feedKind(QStringView rawValue)
{
    for (FeedKind kind : allFeedKinds()) {
        if (Domain::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

bool isChronological(FeedKind kind)
{
    // Both newest and following count as chronological; only popular does not.
    return kind != FeedKind::popular;
}

} // namespace Domain

#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// Which feed a page belongs to. Raw texts "popular", "new", "following".
enum class FeedKind { popular, newest, following };

QString rawValue(FeedKind kind);
// Exact and case-sensitive: "Popular" is no kind.
std::optional<FeedKind> feedKind(QStringView rawValue);
const QList<FeedKind>& allFeedKinds();
// The feeds in time order, newest first; only for those are newer memes counted.
bool isChronological(FeedKind kind);

} // namespace Domain

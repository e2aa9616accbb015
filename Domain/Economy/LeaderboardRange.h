#pragma once

#include <QList>
#include <optional>

namespace Domain {

// The time range a leaderboard covers; the number is the one the server knows.
enum class LeaderboardRange {
    twoDays = 2,
    week = 7,
    month = 30,
    year = 365,
    allTime = 0,
    // Ranked by points, with no day limit.
    points = -1,
};

qint64 rawValue(LeaderboardRange range);
// None for any number other than the six above.
std::optional<LeaderboardRange> leaderboardRange(qint64 rawValue);
const QList<LeaderboardRange>& allLeaderboardRanges();
// The days covered; 0 means no limit.
qint64 days(LeaderboardRange range);
bool isPoints(LeaderboardRange range);
// The ranges the range picker offers, in its order: the short ones, then the long ones, points last.
QList<LeaderboardRange> shownLeaderboardRanges(bool withLongRanges, bool withPoints);

} // namespace Domain

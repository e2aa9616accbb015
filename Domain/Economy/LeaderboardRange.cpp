/*
 * Maps leaderboard ranges to and from the numbers the server uses and lists the ranges the picker
 * offers. `leaderboardRange` searches `allLeaderboardRanges`, so a range missing from that list
 * can never be parsed.
 */
#include "Domain/Economy/LeaderboardRange.h"

#include <algorithm>

namespace Domain {

qint64 rawValue(LeaderboardRange range)
{
    // Returns the enumerator's own value: week gives 7 and points gives -1.
    return static_cast<qint64>(range);
}

const QList<LeaderboardRange>& allLeaderboardRanges()
{
    using R = LeaderboardRange;
    // Built once on the first call, so the returned reference stays valid.
    static const QList<LeaderboardRange> ranges{R::twoDays, R::week, R::month, R::year, R::allTime, R::points};
    return ranges;
}

std::optional<LeaderboardRange> leaderboardRange(qint64 rawValue)
{
    const auto& ranges = allLeaderboardRanges();
    const auto it = std::find_if(ranges.begin(), ranges.end(),
                                 [rawValue](LeaderboardRange range) { return static_cast<qint64>(range) == rawValue; });
    if (it == ranges.end())
        return std::nullopt;
    return *it;
}

qint64 days(LeaderboardRange range)
{
    // The raw value of points is -1, so it is mapped to 0 like allTime. Month gives 30.
    return range == LeaderboardRange::points ? 0 : rawValue(range);
}

bool isPoints(LeaderboardRange range)
{
    return range == LeaderboardRange::points;
}

QList<LeaderboardRange> shownLeaderboardRanges(bool withLongRanges, bool withPoints)
{
    // With both flags false the picker offers three ranges; with both true it offers six.
    QList<LeaderboardRange> ranges{LeaderboardRange::twoDays, LeaderboardRange::week, LeaderboardRange::month};
    if (withLongRanges)
        ranges << LeaderboardRange::year << LeaderboardRange::allTime;
    if (withPoints)
        ranges << LeaderboardRange::points;
    return ranges;
}

} // namespace Domain

#include "Domain/Feed/Moderation/BanLadder.h"

namespace Domain::BanLadder {

// Steps by strike number, in seconds: strike 2 gives 12 × 3600 = 43200; strike 7 gives 365 × 24 ×
// 3600 = 31536000.
double duration(qint64 strike)
{
    constexpr double hour = 3600;
    if (strike <= 1)
        return hour;
    if (strike == 2)
        return 12 * hour;
    if (strike == 3)
        return 24 * hour;
    return 365 * 24 * hour;
}

std::optional<qint64> nextStrike(qint64 strikesSoFar, std::optional<Support::Date> bannedUntil, Support::Date now)
{
    // A ban ending exactly at `now` counts as over, so a new strike follows.
    if (bannedUntil && *bannedUntil > now)
        return std::nullopt;
    return strikesSoFar + 1;
}

} // namespace Domain::BanLadder

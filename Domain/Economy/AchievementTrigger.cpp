/*
 * Converts triggers to and from the server's numbers, and lists every trigger in declaration
 * order.
 */
#include "Domain/Economy/AchievementTrigger.h"

namespace Domain {

qint64 rawValue(AchievementTrigger trigger)
{
    return static_cast<qint64>(trigger);
}

std::optional<AchievementTrigger> achievementTrigger(qint64 rawValue)
{
    // Relies on the values running without gaps from 0 to `sharedMeme`; for example, -1 and 9 give
    // none. A new last trigger must move this bound.
    if (rawValue < 0 || rawValue > static_cast<qint64>(AchievementTrigger::sharedMeme))
        return std::nullopt;
    return static_cast<AchievementTrigger>(rawValue);
}

const QList<AchievementTrigger>& allAchievementTriggers()
{
    using T = AchievementTrigger;
    static const QList<AchievementTrigger> triggers{
        T::likeGiven,  T::likeReceived, T::commentGiven, T::commentReceived, T::profilePictureUpdated,
        T::sharedApp, T::popularMeme,  T::memeversary,  T::sharedMeme,
    };
    return triggers;
}

} // namespace Domain

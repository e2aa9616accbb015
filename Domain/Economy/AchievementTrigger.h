#pragma once

#include <QList>
#include <optional>

namespace Domain {

// An event that may earn an achievement; the number is the event's identifier on the server.
enum class AchievementTrigger {
    likeGiven = 0,
    likeReceived = 1,
    commentGiven = 2,
    commentReceived = 3,
    profilePictureUpdated = 4,
    sharedApp = 5,
    popularMeme = 6,
    memeversary = 7,
    sharedMeme = 8,
};

qint64 rawValue(AchievementTrigger trigger);
// None for any number other than 0 to 8.
std::optional<AchievementTrigger> achievementTrigger(qint64 rawValue);
const QList<AchievementTrigger>& allAchievementTriggers();

} // namespace Domain

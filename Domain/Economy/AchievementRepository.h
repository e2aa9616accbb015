#pragma once

#include "Domain/Economy/Achievement.h"
#include "Domain/Economy/AchievementTrigger.h"
#include "Domain/Economy/Leaderboard.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The server's achievements and leaderboards, for the signed-in account.
class AchievementRepository {
public:
    virtual ~AchievementRepository() = default;
    // The account's achievements as it sees them; all of them without `ids`.
    virtual Support::Task<QList<Achievement>> achievements(QString accountId, std::optional<QList<qint64>> ids) = 0;
    // Tells the server the event happened for the signed-in account.
    virtual Support::Task<void> trigger(AchievementTrigger trigger) = 0;
    // Rows in the server's order; `days` 0 means no limit.
    virtual Support::Task<QList<LeaderboardEntry>> leaderboard(qint64 days, bool byPoints) = 0;
    virtual Support::Task<void> updateScore() = 0;
    // Absent when nobody is signed in. Never fails.
    virtual Support::Task<std::optional<QString>> viewerAccountId() = 0;
};

} // namespace Domain

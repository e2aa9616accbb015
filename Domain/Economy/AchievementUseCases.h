#pragma once

#include "Domain/Economy/AchievementGroup.h"
#include "Domain/Economy/AchievementRepository.h"
#include "Domain/Economy/AchievementTrigger.h"
#include "Domain/Economy/Leaderboard.h"
#include "Domain/Economy/LeaderboardRange.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <memory>

namespace Domain {

class AchievementUseCases {
public:
    virtual ~AchievementUseCases() = default;
    virtual Support::Task<QList<AchievementGroup>> groups(QString accountId) = 0;
    // The viewer's achievements with these ids, in the order of `ids`; empty while signed out.
    virtual Support::Task<QList<Achievement>> earned(QList<qint64> ids) = 0;
    // Best effort: never fails.
    virtual Support::Task<void> report(AchievementTrigger trigger) = 0;
    virtual Support::Task<Leaderboard> leaderboard(LeaderboardRange range) = 0;
    // Best effort: never fails.
    virtual Support::Task<void> syncScore() = 0;
};

class AchievementUseCasesImpl final : public AchievementUseCases {
public:
    // The ranks a leaderboard's top list keeps.
    static constexpr qint64 leaderboardSize = 25;

    explicit AchievementUseCasesImpl(std::shared_ptr<AchievementRepository> repository);

    Support::Task<QList<AchievementGroup>> groups(QString accountId) override;
    Support::Task<QList<Achievement>> earned(QList<qint64> ids) override;
    Support::Task<void> report(AchievementTrigger trigger) override;
    Support::Task<Leaderboard> leaderboard(LeaderboardRange range) override;
    Support::Task<void> syncScore() override;

private:
    std::shared_ptr<AchievementRepository> m_repository;
};

} // namespace Domain

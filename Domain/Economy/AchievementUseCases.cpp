#include "Domain/Economy/AchievementUseCases.h"

#include "Support/Async/Fallback.h"

#include <algorithm>
#include <exception>

namespace Domain {

AchievementUseCasesImpl::AchievementUseCasesImpl(std::shared_ptr<AchievementRepository> repository)
    : m_repository(std::move(repository))
{
}

// Each operation holds its own reference to the repository: the use case may go away while it waits.

Support::Task<QList<AchievementGroup>> AchievementUseCasesImpl::groups(QString accountId)
{
    const auto repository = m_repository;
    const QList<Achievement> achievements = co_await repository->achievements(accountId, std::nullopt);
    co_return AchievementGroup::grouping(achievements);
}

Support::Task<QList<Achievement>> AchievementUseCasesImpl::earned(QList<qint64> ids)
{
    const auto repository = m_repository;
    if (ids.isEmpty())
        co_return QList<Achievement>{};
    const std::optional<QString> viewer = co_await repository->viewerAccountId();
    if (!viewer)
        co_return QList<Achievement>{};
    const QList<Achievement> found = co_await repository->achievements(*viewer, ids);
    QList<Achievement> ordered;
    for (const qint64 id : ids) {
        const auto it = std::find_if(found.begin(), found.end(), [id](const Achievement& a) { return a.id == id; });
        if (it != found.end())
            ordered.append(*it);
    }
    co_return ordered;
}

Support::Task<void> AchievementUseCasesImpl::report(AchievementTrigger trigger)
{
    const auto repository = m_repository;
    // Best effort: a refused event is simply not counted.
    co_await Support::ignoringFailure(repository->trigger(trigger));
}

Support::Task<Leaderboard> AchievementUseCasesImpl::leaderboard(LeaderboardRange range)
{
    const auto repository = m_repository;
    // The rows request starts at once and runs while the viewer's id is read.
    auto rows = repository->leaderboard(days(range), isPoints(range));
    std::optional<QString> viewer;
    std::exception_ptr viewerFailure;
    try {
        viewer = co_await repository->viewerAccountId();
    } catch (...) {
        viewerFailure = std::current_exception();
    }
    // Never answer or fail before the rows request has ended.
    const QList<LeaderboardEntry> entries = co_await std::move(rows);
    if (viewerFailure)
        std::rethrow_exception(viewerFailure);
    co_return Leaderboard::fromEntries(entries, viewer, leaderboardSize);
}

Support::Task<void> AchievementUseCasesImpl::syncScore()
{
    const auto repository = m_repository;
    // Best effort: the score catches up on the next refresh.
    co_await Support::ignoringFailure(repository->updateScore());
}

} // namespace Domain

/*
 * Loads the achievements for a fixed list of ids and gives them to a view, together with the
 * current page and the coin total. startLoad spawns load, which awaits the achievement use cases
 * and turns the answer into a failed, empty or ready state. coinsEarned and the view list both
 * read that state, so they stay zero or empty until a load succeeds. A shared alive flag, cleared
 * in the destructor, lets a load that finishes late drop its result.
 */
#include "Presentation/Economy/RewardViewModel.h"

#include "Presentation/Economy/AchievementsScreenViewModel.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/NumberFormatting.h"

namespace Presentation {

RewardViewModel::RewardViewModel(QList<qint64> ids, std::shared_ptr<Domain::AchievementUseCases> achievements,
                                 QObject* parent)
    : QObject(parent), m_ids(std::move(ids)), m_achievements(std::move(achievements))
{
}

RewardViewModel::~RewardViewModel()
{
    *m_alive = false;
}

void RewardViewModel::setPage(int page)
{
    Support::Observation::assign(this, m_page, page, &RewardViewModel::pageChanged);
}

qint64 RewardViewModel::coinsEarned() const
{
    // Only a ready state counts; loading, empty and failed give 0. Three earned achievements give
    // 3 × Domain::Achievement::coins.
    return m_state.isReady() ? m_state.value()->size() * Domain::Achievement::coins : 0;
}

Support::Task<void> RewardViewModel::load()
{
    // Copied before the await so the flag outlives this object while the coroutine is suspended.
    const auto alive = m_alive;
    std::optional<Achievements> earned;
    try {
        earned = co_await m_achievements->earned(m_ids);
    } catch (const Support::CancellationError&) {
        // A cancelled load leaves whatever state was already shown.
        co_return;
    } catch (...) {
        // Shown as the failed state; the error itself never is.
    }
    // Any other error leaves `earned` empty, and that becomes the failed state below.
    if (!*alive)
        co_return;
    // An answer of no achievements is empty rather than ready, so coinsEarned stays 0.
    LoadState<Achievements> state = !earned           ? LoadState<Achievements>::failed()
                                    : earned->isEmpty() ? LoadState<Achievements>::empty()
                                                        : LoadState<Achievements>::ready(*earned);
    Support::Observation::assign(this, m_state, std::move(state), &RewardViewModel::stateChanged);
}

void RewardViewModel::startLoad()
{
    Support::spawn(load());
}

QVariantList RewardViewModel::achievementsForView() const
{
    QVariantList result;
    // Non-ready states have no value, so the list is empty for them.
    for (const Domain::Achievement& achievement : m_state.value().value_or(Achievements{}))
        result.append(achievementForView(achievement));
    return result;
}

QString RewardViewModel::coinsEarnedText() const
{
    return Support::Text::formattedInteger(coinsEarned());
}

} // namespace Presentation

/*
 * Runs the public-rooms fetch it is handed and moves the state and next due time when the fetch
 * ends. At most one load is in flight: a later load() waits on the stored shared task. reset()
 * bumps the generation, so an answer from an older fetch is dropped, and the alive flag keeps a
 * load that ends after destruction away from members.
 */
#include "Presentation/Chat/PublicChatsLoad.h"

#include "Support/Observation.h"

namespace Presentation {

PublicChatsLoad::PublicChatsLoad(std::shared_ptr<Support::Clock> clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock))
{
}

PublicChatsLoad::~PublicChatsLoad()
{
    *m_alive = false;
}

void PublicChatsLoad::setState(LoadState<Threads> state)
{
    Support::Observation::assign(this, m_state, std::move(state), &PublicChatsLoad::stateChanged);
}

bool PublicChatsLoad::isDue() const
{
    return !m_dueAt || m_clock->now() >= *m_dueAt;
}

Support::Task<void> PublicChatsLoad::load(Fetch fetch)
{
    if (m_running) {
        const Support::SharedTask<void> joined = *m_running;
        co_await joined;
        co_return;
    }
    if (m_state.kind() == LoadKind::failed)
        setState(LoadState<Threads>::loading());
    const Support::SharedTask<void> task(runLoad(std::move(fetch), m_generation));
    // A task already done has passed runLoad's clearing of m_running; storing it would leave later
    // loads joining a finished task.
    if (!task.isDone())
        m_running = task;
    co_await task;
}

Support::Task<void> PublicChatsLoad::runLoad(Fetch fetch, qint64 generation)
{
    const auto alive = m_alive;
    std::optional<Threads> threads;
    try {
        threads = co_await fetch();
    } catch (...) {
        // Not kept or reported: a shown list stays, and the next load comes due sooner.
    }
    // After a reset the answer belongs to the account before it; `m_running` is the reset's business then.
    if (!*alive || generation != m_generation)
        co_return;
    m_running.reset();
    if (threads) {
        setState(threads->isEmpty() ? LoadState<Threads>::empty() : LoadState<Threads>::ready(*threads));
        // Example: a success at time t makes isDue true from t+300 s, a failure from t+60 s.
        m_dueAt = m_clock->now().addingSeconds(secondsAfterSuccess);
    } else {
        // A failure overwrites only loading or empty, so a shown ready list survives it.
        if (m_state.kind() == LoadKind::loading || m_state.kind() == LoadKind::empty)
            setState(LoadState<Threads>::failed());
        m_dueAt = m_clock->now().addingSeconds(secondsAfterFailure);
    }
}

void PublicChatsLoad::reset()
{
    // The new generation makes the running fetch's answer fail runLoad's check, so it changes
    // nothing.
    ++m_generation;
    m_running.reset();
    setState(LoadState<Threads>::loading());
    m_dueAt.reset();
}

} // namespace Presentation

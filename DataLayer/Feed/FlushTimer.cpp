/*
 * Runs one delayed job at a time: arm starts a coroutine that sleeps and then calls the job, while
 * the shared State holds the CancelSource of the current wait. The coroutine shares State, so it
 * can still check and reset it after the timer is gone.
 */
#include "DataLayer/Feed/FlushTimer.h"

#include "Support/Async/Spawn.h"

namespace DataLayer {

FlushTimer::FlushTimer(std::shared_ptr<Support::Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

FlushTimer::~FlushTimer()
{
    cancel();
}

bool FlushTimer::isArmed() const
{
    return m_state->armed.has_value();
}

void FlushTimer::cancel()
{
    if (m_state->armed) {
        // Copied and cleared before cancelling, so isArmed already reads false when the
        // cancellation is seen.
        Support::CancelSource source = *m_state->armed;
        m_state->armed.reset();
        source.cancel();
    }
}

void FlushTimer::arm(Support::Duration delay, Job job)
{
    cancel();
    Support::CancelSource source;
    m_state->armed = source;
    Support::spawn(wait(m_state, m_sleeper, delay, source.token(), std::move(job)));
}

Support::Task<void> FlushTimer::wait(std::shared_ptr<State> state, std::shared_ptr<Support::Sleeper> sleeper,
                                     Support::Duration delay, Support::CancelToken token, Job job)
{
    try {
        co_await sleeper->sleep(delay, token);
    } catch (const Support::CancellationError&) {
        co_return;
    }
    // Cancelled after the wait ended but before this resumed: a newer timer (or none) has taken over.
    if (token.isCancelled())
        co_return;
    // Disarmed before the job starts, so the job sees the timer idle and can re-arm it.
    state->armed.reset();
    co_await job();
}

} // namespace DataLayer

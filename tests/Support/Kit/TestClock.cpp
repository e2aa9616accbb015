/*
 * Implements the virtual clock. Each sleep registers a sleeper with a deadline in elapsed time and
 * a sequence number, and advance resolves the sleepers one at a time in that order. A process-wide
 * set of live clocks lets cancelAllSleeps fail every pending sleep on every clock.
 */
#include "Support/Kit/TestClock.h"

#include "Support/Kit/RunSync.h"

#include <algorithm>
#include <unordered_set>

namespace TestKit {

using namespace Support;

namespace {

// Constructors add to this registry and destructors remove from it, so cancelAllSleeps reaches
// only clocks that still exist.
std::unordered_set<TestClock*>& liveClocks()
{
    static std::unordered_set<TestClock*> clocks;
    return clocks;
}

} // namespace

TestClock::TestClock(Date start) : m_start(start)
{
    liveClocks().insert(this);
}

TestClock::~TestClock()
{
    liveClocks().erase(this);
}

bool TestClock::cancelAllSleeps()
{
    // Wakes are collected and the lists cleared before any wake is failed, so the sleeper lists
    // are already empty when cancellations run.
    std::vector<Completion<void>> wakes;
    for (TestClock* clock : liveClocks()) {
        for (const Sleeper& sleeper : clock->m_sleepers)
            wakes.push_back(sleeper.wake);
        clock->m_sleepers.clear();
    }
    for (Completion<void>& wake : wakes)
        wake.fail(CancellationError());
    return !wakes.empty();
}

Date TestClock::now() const
{
    return m_start.addingSeconds(std::chrono::duration<double>(m_elapsed).count() + m_wallOffsetSeconds);
}

Task<void> TestClock::sleep(Duration duration, CancelToken token)
{
    token.throwIfCancelled();
    Completion<void> wake;
    // A negative duration clamps to zero, so that sleep ends on the next advance, even advance(0),
    // because its deadline equals the target.
    m_sleepers.push_back(Sleeper{m_elapsed + std::max(duration, Duration::zero()), m_nextOrder++, wake});
    auto registration = token.onCancel([this, wake]() mutable {
        // fail returns true only when this call ended the wait; erase_if then removes the finished
        // sleeper from the list.
        if (wake.fail(CancellationError())) {
            std::erase_if(m_sleepers, [&](const Sleeper& s) { return s.wake.isDone(); });
        }
    });
    co_await wake;
}

void TestClock::advance(Duration duration)
{
    const Duration target = m_elapsed + duration;
    // Posted work runs first, so any sleeps it starts exist before deadlines are compared.
    drainEvents();
    for (;;) {
        auto next = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const Sleeper& a, const Sleeper& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (next == m_sleepers.end() || next->deadline > target)
            break;
        // max keeps monotonic time from ever moving backwards.
        m_elapsed = std::max(m_elapsed, next->deadline);
        Completion<void> wake = next->wake;
        m_sleepers.erase(next);
        wake.resolve();
        drainEvents();
    }
    m_elapsed = target;
    drainEvents();
}

void TestClock::setNow(Date now)
{
    // Example: if now() reads 100 s past start and the test asks for 160 s, the offset grows by 60
    // while uptime stays the same.
    m_wallOffsetSeconds += now.secondsSince(this->now());
}

std::size_t TestClock::sleeperCount() const
{
    return m_sleepers.size();
}

} // namespace TestKit

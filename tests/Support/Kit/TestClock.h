#pragma once

#include "Support/Async/Clock.h"
#include "Support/Async/Completion.h"

#include <vector>

namespace TestKit {

// Virtual wall and monotonic time. Sleepers wait until the test advances the clock; `advance` wakes them
// in deadline order (ties in the order they began), each at its own instant, draining the event loop in
// between so that work a wake-up starts runs before the next one.
class TestClock final : public Support::Clock, public Support::Sleeper {
public:
    explicit TestClock(Support::Date start = Support::Date{700000000.0});
    ~TestClock() override;
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    Support::Date now() const override;
    Support::Duration uptime() const override { return m_elapsed; }
    Support::Task<void> sleep(Support::Duration duration, Support::CancelToken token = {}) override;

    void advance(Support::Duration duration);
    // Jumps the wall clock only (the user changed the time); monotonic time stays.
    void setNow(Support::Date now);
    std::size_t sleeperCount() const;

    // Ends every sleep still pending on any clock with cancellation (see Leftovers.h); true when there was one.
    static bool cancelAllSleeps();

private:
    struct Sleeper {
        Support::Duration deadline;
        quint64 order;
        Support::Completion<void> wake;
    };

    Support::Date m_start;
    double m_wallOffsetSeconds = 0;
    Support::Duration m_elapsed{0};
    quint64 m_nextOrder = 0;
    std::vector<Sleeper> m_sleepers;
};

} // namespace TestKit

#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace DataLayer {

// The one armed timer of a batcher: after a wait on the sleeper it disarms itself and starts its job, unless it
// was cancelled or re-armed first (during or after the wait). Dropping the timer cancels it. Main thread only.
class FlushTimer {
public:
    using Job = std::function<Support::Task<void>()>;

    explicit FlushTimer(std::shared_ptr<Support::Sleeper> sleeper);
    ~FlushTimer();
    FlushTimer(const FlushTimer&) = delete;
    FlushTimer& operator=(const FlushTimer&) = delete;

    bool isArmed() const;
    // Cancels the armed wait, if any; a job already started runs to its end.
    void cancel();
    // Cancels the armed wait and arms a new one that runs `job` after `delay`.
    void arm(Support::Duration delay, Job job);

private:
    struct State {
        std::optional<Support::CancelSource> armed;
    };
    static Support::Task<void> wait(std::shared_ptr<State> state, std::shared_ptr<Support::Sleeper> sleeper,
                                    Support::Duration delay, Support::CancelToken token, Job job);

    std::shared_ptr<Support::Sleeper> m_sleeper;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace DataLayer

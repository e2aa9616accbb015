#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <functional>
#include <memory>

namespace Presentation {

// Runs one job at a time: a caller that comes while a job runs waits for that job instead of starting
// another. `cancel()` abandons the running job, so that the next `run` starts afresh. Main thread only.
class JoinedRun {
public:
    // The job looks at its token after each of its waits; only `cancel()` cancels it.
    using Operation = std::function<Support::Task<void>(Support::CancelToken)>;

    JoinedRun();
    ~JoinedRun();
    JoinedRun(const JoinedRun&) = delete;
    JoinedRun& operator=(const JoinedRun&) = delete;

    // Returns when the job it started, or the one it joined, has ended. The job runs in a task of its own:
    // the caller going away does not stop it.
    Support::Task<void> run(Operation operation);
    // Cancels the running job and forgets it; callers already waiting for it keep waiting until it ends.
    void cancel();
    bool isRunning() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Presentation

#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <functional>

namespace Presentation {

// The one polling loop a screen runs while it shows: starting again replaces the running loop, stopping or
// going away cancels it. Main thread only.
class PollingJob {
public:
    // Polls every interval until the token is cancelled.
    using Loop = std::function<Support::Task<void>(Support::Duration interval, Support::CancelToken token)>;

    PollingJob() = default;
    ~PollingJob() { stop(); }
    PollingJob(const PollingJob&) = delete;
    PollingJob& operator=(const PollingJob&) = delete;

    // False, and nothing started, for a zero or negative interval (it would never wait).
    bool start(Support::Duration interval, const Loop& loop);
    void stop() { m_cancel.cancel(); }

private:
    Support::CancelSource m_cancel;
};

} // namespace Presentation

#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"
#include "Support/Date.h"

#include <chrono>

namespace Support {

using Duration = std::chrono::nanoseconds;

// Wall time for records, monotonic time for waits and limits.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual Duration uptime() const = 0;
};

// Waits for a duration; a cancelled wait throws `CancellationError` at once.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual Task<void> sleep(Duration duration, CancelToken token = {}) = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    Duration uptime() const override;
};

class SystemSleeper final : public Sleeper {
public:
    Task<void> sleep(Duration duration, CancelToken token = {}) override;
};

} // namespace Support

#pragma once

#include "Support/Async/Task.h"
#include "Support/Errors.h"

namespace Support {

// For reads that only decorate a screen: the task's value, or `fallback` when it fails. A cancellation is
// never turned into the fallback; it ends the caller too. `T` may wrap the task's value (an optional of it).
template<typename T, typename U>
Task<T> valueOr(Task<U> task, T fallback)
{
    try {
        co_return T(co_await std::move(task));
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        co_return fallback;
    }
}

// Waits for work whose failure the caller drops on purpose; a cancellation still ends the caller.
inline Task<void> ignoringFailure(Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
    }
}

} // namespace Support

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

// How awaited work ended: `failure` is null when it succeeded. (A task cannot answer a bare exception_ptr.)
struct Outcome {
    std::exception_ptr failure;
    bool succeeded() const { return !failure; }
};

// Waits for work and answers how it ended, cancellation included, so that a view model can check it is still
// wanted before turning a failure into words.
inline Task<Outcome> outcomeOf(Task<void> task)
{
    Outcome outcome;
    try {
        co_await std::move(task);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

} // namespace Support

#pragma once

#include "Support/Async/Task.h"
#include "Support/Errors.h"
#include "Support/Logging.h"

#include <functional>
#include <type_traits>

namespace Support {

namespace detail {
void reportSpawnFailure(std::exception_ptr error);

template<typename Job>
QCoro::Task<void> runDetached(Job job)
{
    try {
        if constexpr (std::is_invocable_v<Job>)
            co_await std::invoke(job);
        else
            co_await std::move(job);
    } catch (...) {
        reportSpawnFailure(std::current_exception());
    }
}
} // namespace detail

// Starts detached work. `job` is a Task or a callable returning one (the callable is kept alive until the
// task ends, so it may own state). Cancellation ends it quietly; any other failure is logged, never lost.
// A job whose failure is expected catches it itself.
template<typename Job>
void spawn(Job job)
{
    detail::runDetached<std::decay_t<Job>>(std::move(job));
}

} // namespace Support

#pragma once

#include "Support/Async/Task.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace Support {

// Runs `work` on the global thread pool and awaits its result. An exception the work throws is rethrown to the
// awaiting coroutine unchanged (QtConcurrent alone would wrap it). The work may touch only what it owns.
// Name the returned task before awaiting it: `auto job = inPool(std::move(work)); co_await std::move(job);`.
template<typename F>
Task<std::invoke_result_t<F&>> inPool(F work)
{
    using T = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<T>) {
        auto job = [work = std::move(work)]() mutable -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        };
        QFuture<std::exception_ptr> future = QtConcurrent::run(std::move(job));
        std::exception_ptr failure = co_await future;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        struct Outcome {
            std::optional<T> value;
            std::exception_ptr failure;
        };
        auto job = [work = std::move(work)]() mutable -> Outcome {
            try {
                return Outcome{std::optional<T>(work()), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        };
        QFuture<Outcome> future = QtConcurrent::run(std::move(job));
        Outcome outcome = co_await future;
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return std::move(*outcome.value);
    }
}

} // namespace Support

#pragma once

#include "Support/Async/Task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace TestKit {

namespace detail {
template<typename T>
struct SyncResult {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, SyncResult<T>* result)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result->value = true;
        } else {
            result->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        result->error = std::current_exception();
    }
    result->done = true;
}

void spinUntil(const bool& done, std::chrono::milliseconds limit);
} // namespace detail

// Runs the event loop until `task` ends; returns its value or rethrows its exception. Fails the run with
// std::runtime_error when the task has not ended within `limit` of real time (a hung test, not a result).
template<typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    detail::SyncResult<T> result;
    auto driver = detail::drive<T>(std::move(task), &result);
    detail::spinUntil(result.done, limit);
    if (!result.done)
        throw std::runtime_error("runSync: the task did not end in time");
    if (result.error)
        std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result.value);
}

// Lets the event loop deliver what is already posted (queued signals, zero timers).
void drainEvents();

} // namespace TestKit

#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Completion.h"
#include "Support/Async/Task.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Support {

template<typename T>
using ChildJob = std::function<Task<T>(CancelToken)>;

namespace detail {

template<typename T>
struct WhenAllState {
    using Slot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    std::vector<ChildJob<T>> jobs;
    std::vector<Slot> results;
    std::size_t remaining = 0;
    std::exception_ptr error;
    bool errorIsCancellation = false;
    CancelSource source;
    Completion<void> finished;

    explicit WhenAllState(const CancelToken& parent) : source(parent) {}

    void noteFailure(std::exception_ptr failure)
    {
        const bool cancellation = isCancellation(failure);
        // The first real failure wins over the cancellations it causes in the siblings.
        if (!error || (errorIsCancellation && !cancellation)) {
            error = failure;
            errorIsCancellation = cancellation;
        }
        source.cancel();
    }

    void childEnded()
    {
        if (--remaining == 0)
            finished.resolve();
    }
};

template<typename T>
QCoro::Task<void> runChild(std::shared_ptr<WhenAllState<T>> state, std::size_t index)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await state->jobs[index](state->source.token());
            state->results[index] = true;
        } else {
            state->results[index] = co_await state->jobs[index](state->source.token());
        }
    } catch (...) {
        state->noteFailure(std::current_exception());
    }
    state->childEnded();
}

} // namespace detail

// Runs the children concurrently and waits for all of them. When one fails, the others are cancelled
// through their tokens, and once every child has ended the first failure is rethrown.
// Results keep the children's order.
template<typename T>
Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> whenAll(std::vector<ChildJob<T>> jobs,
                                                                           CancelToken token = {})
{
    auto state = std::make_shared<detail::WhenAllState<T>>(token);
    state->jobs = std::move(jobs);
    state->results.resize(state->jobs.size());
    state->remaining = state->jobs.size();
    if (state->remaining == 0)
        state->finished.resolve();
    for (std::size_t i = 0; i < state->jobs.size(); ++i)
        detail::runChild<T>(state, i);
    co_await state->finished;
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) {
        std::vector<T> values;
        values.reserve(state->results.size());
        for (auto& slot : state->results)
            values.push_back(std::move(*slot));
        co_return values;
    }
}

} // namespace Support

#pragma once

#include "Support/Async/Completion.h"
#include "Support/Async/Task.h"

namespace Support {

// One job, any number of awaiters: each gets a copy of the value, or the job's exception.
// Copies share the job. The job runs to its end even if every awaiter goes away.
template<typename T = void>
class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(Task<T> task)
    {
        drive(std::move(task), m_completion);
    }

    bool isDone() const { return m_completion.isDone(); }
    auto operator co_await() const { return m_completion.operator co_await(); }

private:
    static QCoro::Task<void> drive(Task<T> task, Completion<T> completion)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                completion.resolve();
            } else {
                completion.resolve(co_await std::move(task));
            }
        } catch (...) {
            completion.fail(std::current_exception());
        }
    }

    Completion<T> m_completion;
};

} // namespace Support

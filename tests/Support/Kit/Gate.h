#pragma once

#include "Support/Async/Completion.h"
#include "Support/Async/Task.h"
#include "Support/Errors.h"
#include "Support/Kit/Leftovers.h"

namespace TestKit {

// An answer the test gives later: a fake awaits `gate.wait()` and the test calls `open(value)` or `fail(error)`,
// so orderings of concurrent work can be tested deterministically.
template<typename T = void>
class Gate {
public:
    Support::Task<T> wait() const
    {
        auto completion = m_completion;
        if (!completion.isDone())
            rememberLeftover([completion]() mutable { completion.fail(Support::CancellationError()); });
        co_return co_await completion;
    }

    template<typename... Args>
    void open(Args&&... value) { m_completion.resolve(std::forward<Args>(value)...); }

    template<typename E>
    void fail(E error) { m_completion.fail(std::make_exception_ptr(std::move(error))); }

    bool isOpen() const { return m_completion.isDone(); }
    std::size_t waiting() const { return m_completion.waiterCount(); }

private:
    Support::Completion<T> m_completion;
};

} // namespace TestKit

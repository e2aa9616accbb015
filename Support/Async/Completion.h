#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Support {

// A one-shot result that any number of coroutines can await: the bridge from callbacks (timers, replies,
// cancellation) to `co_await`. Only the first `resolve`/`fail` counts. Awaiters resume inline, in the order
// they began waiting, on the thread that completes it; the core completes on the main thread.
template<typename T = void>
class Completion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool done() const { return value.has_value() || error != nullptr; }
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done(); }
    std::size_t waiterCount() const { return m_state->waiters.size(); }

    template<typename U = T>
        requires(!std::is_void_v<U>)
    bool resolve(U value)
    {
        if (m_state->done())
            return false;
        m_state->value.emplace(std::move(value));
        wake();
        return true;
    }

    template<typename U = T>
        requires std::is_void_v<U>
    bool resolve()
    {
        if (m_state->done())
            return false;
        m_state->value.emplace();
        wake();
        return true;
    }

    bool fail(std::exception_ptr error)
    {
        if (m_state->done())
            return false;
        m_state->error = std::move(error);
        wake();
        return true;
    }

    template<typename E>
    bool fail(E error)
    {
        return fail(std::make_exception_ptr(std::move(error)));
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void wake()
    {
        auto state = m_state; // an awaiter may drop the last other reference
        auto waiters = std::exchange(state->waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace Support

#pragma once

#include "Support/Async/Completion.h"

namespace Domain {

// Hands the first of several answers to the one waiting caller; later answers are dropped. The core runs
// on one event loop, so deliveries never race and no lock is needed.
template<typename T>
class FirstAnswer {
public:
    void deliver(T answer) { m_completion.resolve(std::move(answer)); }
    bool isAnswered() const { return m_completion.isDone(); }

    auto operator co_await() const { return m_completion.operator co_await(); }

private:
    Support::Completion<T> m_completion;
};

} // namespace Domain

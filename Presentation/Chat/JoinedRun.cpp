#include "Presentation/Chat/JoinedRun.h"

#include "Support/Async/SharedTask.h"

#include <optional>

namespace Presentation {

struct JoinedRun::State {
    struct Running {
        quint64 id = 0;
        Support::CancelSource cancel;
        Support::SharedTask<void> task;
    };
    std::optional<Running> running;
    quint64 nextId = 0;
};

namespace {
Support::Task<void> runJoinedOperation(JoinedRun::Operation operation, Support::CancelToken token)
{
    try {
        co_await operation(token);
    } catch (...) {
        // A joined job has no one to report to; its callers only wait for its end.
    }
}
} // namespace

JoinedRun::JoinedRun() : m_state(std::make_shared<State>()) {}

// Running jobs go on: whoever started them still waits for their end.
JoinedRun::~JoinedRun() = default;

bool JoinedRun::isRunning() const
{
    return m_state->running.has_value();
}

Support::Task<void> JoinedRun::run(Operation operation)
{
    // The state, not `this`, is used after the wait: the owner may be gone by then.
    const auto state = m_state;
    if (state->running) {
        const Support::SharedTask<void> joined = state->running->task;
        co_await joined;
        co_return;
    }
    const quint64 id = ++state->nextId;
    Support::CancelSource source;
    const Support::SharedTask<void> task(runJoinedOperation(std::move(operation), source.token()));
    // A job that ended without waiting leaves nothing to join.
    if (task.isDone())
        co_return;
    state->running.emplace(State::Running{id, source, task});
    co_await task;
    if (state->running && state->running->id == id)
        state->running.reset();
}

void JoinedRun::cancel()
{
    if (m_state->running)
        m_state->running->cancel.cancel();
    m_state->running.reset();
}

} // namespace Presentation

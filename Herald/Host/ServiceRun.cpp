#include "Herald/Host/ServiceRun.h"

#include "Support/Async/Completion.h"
#include "Support/Async/Spawn.h"

#include <qcoro/qcorotimer.h>

namespace Herald {

namespace {

struct RunState {
    ServiceRunResult result;
    Support::Completion<void> settled;
};

Support::Task<void> expireAtDeadline(std::shared_ptr<NotificationService> service, std::shared_ptr<RunState> state,
                                     std::shared_ptr<Support::Sleeper> sleeper, Support::Duration deadline,
                                     Support::CancelToken token)
{
    co_await sleeper->sleep(deadline, token);
    if (state->settled.isDone())
        co_return;
    state->result.expired = true;
    service->serviceExtensionTimeWillExpire();
    state->settled.resolve();
}

} // namespace

Support::Task<ServiceRunResult> runService(std::shared_ptr<NotificationService> service, NotificationRequest request,
                                           Support::Duration deadline, std::shared_ptr<Support::Sleeper> sleeper)
{
    auto state = std::make_shared<RunState>();
    Support::CancelSource deadlineSource;

    // The handler may outlive this run (a late call), so it holds the state itself.
    service->didReceive(std::move(request), [state](NotificationContent content) {
        if (++state->result.handlerCalls == 1)
            state->result.delivered = std::move(content);
        state->settled.resolve();
    });
    if (!state->settled.isDone())
        Support::spawn(expireAtDeadline(service, state, sleeper, deadline, deadlineSource.token()));

    co_await state->settled;
    deadlineSource.cancel();
    // One turn of the event loop, so that a second call already on its way is counted.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return state->result;
}

} // namespace Herald

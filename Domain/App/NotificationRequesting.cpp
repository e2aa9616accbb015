#include "Domain/App/NotificationRequesting.h"

#include "Support/Async/Spawn.h"
#include "Support/Logging.h"

namespace Domain {

namespace {

// The request and the sender travel by value, so nothing refers back to the caller.
Support::Task<void> sendDetached(std::shared_ptr<NotificationRequesting> sender, NotificationRequest request)
{
    try {
        co_await sender->send(std::move(request));
    } catch (...) {
        // A request that does not reach the server is lost, by design.
    }
}

} // namespace

void NotificationRequesting::post(NotificationRequest request)
{
    std::shared_ptr<NotificationRequesting> self = weak_from_this().lock();
    if (!self) {
        // Without shared ownership nothing could keep the sender alive while it sends.
        qCWarning(lcDaduzed) << "A notification sender not held by a shared_ptr dropped a request";
        return;
    }
    Support::spawn(sendDetached(std::move(self), std::move(request)));
}

} // namespace Domain

#pragma once

#include "Herald/Service/NotificationService.h"
#include "Support/Async/Clock.h"

#include <memory>
#include <optional>

namespace Herald {

struct ServiceRunResult {
    // How often the content handler was called; anything but one is a broken promise.
    int handlerCalls = 0;
    // What the first call delivered.
    std::optional<NotificationContent> delivered;
    // Whether the deadline passed and the expiry call was made.
    bool expired = false;
};

// Hands one request to the service and waits for its content handler. When `deadline` passes first, the
// service's expiry call is made. Ends once the handler has been called (letting calls already queued show
// up) or the expiry has run.
Support::Task<ServiceRunResult> runService(std::shared_ptr<NotificationService> service, NotificationRequest request,
                                           Support::Duration deadline, std::shared_ptr<Support::Sleeper> sleeper);

} // namespace Herald

#pragma once

#include "Domain/App/NotificationRequest.h"
#include "Support/Async/Task.h"

#include <memory>

namespace Domain {

// How the app asks its server to push a notification to other accounts. Held by shared_ptr: `post` keeps
// the object alive until its send has ended.
class NotificationRequesting : public std::enable_shared_from_this<NotificationRequesting> {
public:
    virtual ~NotificationRequesting() = default;
    // Delivers the request; failures are absorbed, never reported.
    virtual Support::Task<void> send(NotificationRequest request) = 0;
    // Starts `send` on its own and returns at once; the caller neither waits nor learns the outcome.
    void post(NotificationRequest request);
};

} // namespace Domain

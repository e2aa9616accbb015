#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <optional>

namespace DataLayer {

// Every request to the app's server goes through this interface. The network client implements it; the
// retrying and caching clients wrap any other implementation. Repositories never know which one they hold.
class MemeAPI {
public:
    virtual ~MemeAPI() = default;

    // The answer's body bytes. Fails with APIError, with Support::CancellationError, or with the JSON writer's
    // Support::Json::JsonError for a body it cannot write (nothing is sent then).
    virtual Support::Task<QByteArray> send(APIRequest request, Support::CancelToken token = {}) = 0;

    // The bytes last stored for the request, where there is a store; none by default.
    virtual Support::Task<std::optional<QByteArray>> savedCopy(APIRequest request);
};

} // namespace DataLayer

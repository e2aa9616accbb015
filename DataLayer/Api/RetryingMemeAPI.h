#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "Support/Async/Clock.h"

#include <memory>
#include <vector>

namespace DataLayer {

// Repeats a request after the failures that may pass: status 429 and 503, and "cannot connect", "cannot find
// host", "DNS lookup failed" and "secure connection failed" for every request; status 500 and 502 and
// "connection lost" only for requests that only read. One attempt more than there are delays, waiting each
// delay in turn on the sleeper; a cancelled wait ends at once with the cancellation.
class RetryingMemeAPI final : public MemeAPI {
public:
    RetryingMemeAPI(std::shared_ptr<MemeAPI> upstream, std::vector<Support::Duration> delays,
                    std::shared_ptr<Support::Sleeper> sleeper = std::make_shared<Support::SystemSleeper>());

    Support::Task<QByteArray> send(APIRequest request, Support::CancelToken token = {}) override;
    Support::Task<std::optional<QByteArray>> savedCopy(APIRequest request) override;

    // Whether `failure` of `request` is worth another attempt.
    static bool isRetried(const std::exception_ptr& failure, const APIRequest& request);

private:
    std::shared_ptr<MemeAPI> m_upstream;
    std::vector<Support::Duration> m_delays;
    std::shared_ptr<Support::Sleeper> m_sleeper;
};

} // namespace DataLayer

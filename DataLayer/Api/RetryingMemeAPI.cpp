/*
 * Wraps another MemeAPI and retries send: each failure is captured and classified by isRetried,
 * then either rethrown or followed by a wait on the sleeper before the next attempt. savedCopy is
 * forwarded unchanged.
 */
#include "DataLayer/Api/RetryingMemeAPI.h"

#include "DataLayer/Api/APIError.h"
#include "Platform/Http.h"

namespace DataLayer {

RetryingMemeAPI::RetryingMemeAPI(std::shared_ptr<MemeAPI> upstream, std::vector<Support::Duration> delays,
                                 std::shared_ptr<Support::Sleeper> sleeper)
    : m_upstream(std::move(upstream)), m_delays(std::move(delays)), m_sleeper(std::move(sleeper))
{
}

bool RetryingMemeAPI::isRetried(const std::exception_ptr& failure, const APIRequest& request)
{
    // Rethrowing is the only way to inspect the captured exception's type; anything not an
    // APIError, including cancellation and JSON writing errors, is never retried.
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        using Platform::TransportError;
        switch (error.kind()) {
        case APIError::Kind::http:
            return error.code() == 429 || error.code() == 503
                || (request.isRead && (error.code() == 500 || error.code() == 502));
        case APIError::Kind::transport:
            return error.code() == TransportError::cannotConnectToHost || error.code() == TransportError::cannotFindHost
                || error.code() == TransportError::dnsLookupFailed
                || error.code() == TransportError::secureConnectionFailed
                || (request.isRead && error.code() == TransportError::networkConnectionLost);
        case APIError::Kind::server:
        case APIError::Kind::decoding:
            return false;
        }
    } catch (...) {
    }
    return false;
}

Support::Task<QByteArray> RetryingMemeAPI::send(APIRequest request, Support::CancelToken token)
{
    // Copied into the coroutine frame, so the loop does not reach through this after a suspension.
    const auto upstream = m_upstream;
    const auto delays = m_delays;
    const auto sleeper = m_sleeper;
    // With delays {1 s, 2 s}, attempts 0 and 1 fail and wait; attempt 2 equals the delay count, so
    // its failure is rethrown.
    for (std::size_t attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await upstream->send(request, token);
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt == delays.size() || !isRetried(failure, request))
            std::rethrow_exception(failure);
        co_await sleeper->sleep(delays[attempt], token);
    }
}

Support::Task<std::optional<QByteArray>> RetryingMemeAPI::savedCopy(APIRequest request)
{
    const auto upstream = m_upstream;
    co_return co_await upstream->savedCopy(std::move(request));
}

} // namespace DataLayer

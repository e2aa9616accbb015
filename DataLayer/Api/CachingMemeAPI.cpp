#include "DataLayer/Api/CachingMemeAPI.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"

namespace DataLayer {

namespace {

// An answer that is an envelope with a code other than 200 is not kept; anything else (code 200, or not an
// envelope at all: a picture, an empty body) is.
bool isKept(const QByteArray& bytes)
{
    try {
        return decodeJSON<StatusOnlyDTO>(bytes).status.isSuccess();
    } catch (const APIError&) {
        return true;
    }
}

// Failures the stored answer may stand in for: the network's, and the server's own (5xx).
bool fallsBack(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::transport
            || (error.kind() == APIError::Kind::http && error.code() >= 500);
    } catch (...) {
        return false;
    }
}

} // namespace

CachingMemeAPI::CachingMemeAPI(std::shared_ptr<MemeAPI> upstream, std::shared_ptr<ResponseCache> cache,
                               std::shared_ptr<APICredentialsStore> credentials)
    : m_upstream(std::move(upstream)), m_cache(std::move(cache)), m_credentials(std::move(credentials))
{
}

QString CachingMemeAPI::cacheKey(const APIRequest& request, const std::optional<APICredentials>& credentials)
{
    return (credentials ? credentials->accountId : QStringLiteral("-")) + u'|' + request.canonicalRequestKey();
}

Support::Task<QByteArray> CachingMemeAPI::send(APIRequest request, Support::CancelToken token)
{
    const auto upstream = m_upstream;
    if (request.cachePolicy == APIRequest::CachePolicy::networkOnly)
        co_return co_await upstream->send(std::move(request), token);

    const auto cache = m_cache;
    const QString key = cacheKey(request, m_credentials->credentials());
    std::exception_ptr failure;
    try {
        QByteArray bytes = co_await upstream->send(std::move(request), token);
        if (isKept(bytes))
            cache->store(bytes, key);
        co_return bytes;
    } catch (...) {
        failure = std::current_exception();
    }
    if (fallsBack(failure)) {
        if (auto stored = cache->data(key))
            co_return *stored;
    }
    std::rethrow_exception(failure);
}

Support::Task<std::optional<QByteArray>> CachingMemeAPI::savedCopy(APIRequest request)
{
    if (request.cachePolicy == APIRequest::CachePolicy::networkOnly)
        co_return std::nullopt;
    co_return m_cache->data(cacheKey(request, m_credentials->credentials()));
}

} // namespace DataLayer

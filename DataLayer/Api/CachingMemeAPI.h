#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Api/ResponseCache.h"

#include <memory>

namespace DataLayer {

// Keeps the successful answers of `fallBackToCache` requests, per signed-in account, and answers from them when
// the network or the server (5xx) fails. Answers whose envelope code is not 200 are passed on but not kept.
// `networkOnly` requests pass straight through.
class CachingMemeAPI final : public MemeAPI {
public:
    CachingMemeAPI(std::shared_ptr<MemeAPI> upstream, std::shared_ptr<ResponseCache> cache,
                   std::shared_ptr<APICredentialsStore> credentials);

    Support::Task<QByteArray> send(APIRequest request, Support::CancelToken token = {}) override;
    Support::Task<std::optional<QByteArray>> savedCopy(APIRequest request) override;

    // The account id, or "-" without credentials, then "|" and the request's canonical key.
    static QString cacheKey(const APIRequest& request, const std::optional<APICredentials>& credentials);

private:
    std::shared_ptr<MemeAPI> m_upstream;
    std::shared_ptr<ResponseCache> m_cache;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer

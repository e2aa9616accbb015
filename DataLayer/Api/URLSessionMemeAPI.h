#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Platform/Http.h"

#include <QUrl>
#include <memory>

namespace DataLayer {

// The network client of the app's server: builds the HTTP request (URL with the sorted and escaped query,
// method, time limit, headers, JSON or form body), sends it and gives back the body of an answer with a status
// in 200 to 299. Knows nothing of envelopes.
class URLSessionMemeAPI final : public MemeAPI {
public:
    static constexpr double defaultTimeout = 60;
    // The largest answer read, far above any real one: a larger answer fails as
    // APIError::transport(dataLengthExceedsMaximum) without being read whole.
    static constexpr qint64 maximumAnswerBytes = 64 * 1024 * 1024;
    static inline const QString basePath = QStringLiteral("/api/drollhub/v3/");

    // Without `http`, a new Platform::NetworkHttp (no cache, no cookies); make the client on the main thread.
    URLSessionMemeAPI(QUrl baseURL, QString appVersion, std::shared_ptr<APICredentialsStore> credentials,
                      std::shared_ptr<Platform::Http> http = nullptr);

    // The deployment's API server (Platform::BundleInfo) with the base path. A build without a server gets a
    // reserved host that never resolves, so requests fail as "cannot find host".
    static QUrl productionBaseURL();
    // `server` (scheme, host and port) with the base path.
    static QUrl baseURL(const QUrl& server);

    // Throws APIError::transport(-1000) when the URL cannot be built (also when a header would hold CR, LF or
    // NUL: an account id or token from outside never adds a header line), and the JSON writer's
    // Support::Json::JsonError for a body it cannot write.
    Platform::HttpRequest makeURLRequest(const APIRequest& request) const;

    Support::Task<QByteArray> send(APIRequest request, Support::CancelToken token = {}) override;

    QUrl baseURL() const { return m_baseURL; }
    QString appVersion() const { return m_appVersion; }

private:
    QUrl m_baseURL;
    QString m_appVersion;
    std::shared_ptr<APICredentialsStore> m_credentials;
    std::shared_ptr<Platform::Http> m_http;
};

} // namespace DataLayer

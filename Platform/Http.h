#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"
#include "Support/Errors.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace Platform {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    // None sends no body; an empty array sends an empty one.
    std::optional<QByteArray> body;
    // The exchange fails with TransportError::timedOut when nothing is sent or received for this long.
    std::chrono::milliseconds idleLimit = std::chrono::seconds(60);
    // Headers left out once a redirect leaves the first URL's origin (scheme, host and port).
    QList<QByteArray> originBoundHeaders = {"Authorization", "Cookie"};
    // False refuses a redirect that leaves the first URL's origin (TransportError::insecureConnection), so
    // nothing of the request (its body included) reaches another server.
    bool followsRedirectsToOtherOrigins = true;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    // Where the answer came from, after redirects.
    QUrl url;

    // The first header of that name, compared without case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// An exchange that failed below HTTP. The codes are the URL-loading codes the rest of the app knows (retry
// rules, user texts); HTTP error statuses are never transport errors.
class TransportError : public Support::Error {
public:
    static constexpr int unknown = -1;
    static constexpr int badURL = -1000;
    static constexpr int timedOut = -1001;
    static constexpr int unsupportedURL = -1002;
    static constexpr int cannotFindHost = -1003;
    static constexpr int cannotConnectToHost = -1004;
    static constexpr int networkConnectionLost = -1005;
    static constexpr int dnsLookupFailed = -1006;
    static constexpr int tooManyRedirects = -1007;
    static constexpr int notConnectedToInternet = -1009;
    // Plain http to a host that is not a loopback address, or a redirect from https down to http.
    static constexpr int insecureConnection = -1022;
    static constexpr int secureConnectionFailed = -1200;

    explicit TransportError(int code, QString detail = {});
    int code() const { return m_code; }

private:
    int m_code;
};

// Performs HTTP exchanges.
class Http {
public:
    virtual ~Http() = default;

    // The answer, whatever its status; or TransportError; or Support::CancellationError once `token` is
    // cancelled (the exchange is aborted).
    virtual Support::Task<HttpResponse> send(HttpRequest request, Support::CancelToken token = {}) = 0;
};

// Whether a remote URL may be fetched at all: https, or plain http to a loopback address. Other schemes
// (file:, qrc:, data: ...) never may.
bool isAllowedRemoteURL(const QUrl& url);

// Http over QNetworkAccessManager. No disk cache and no cookies. Only https, or http to loopback addresses
// (TransportError::insecureConnection otherwise; unsupportedURL for other schemes). Redirects are followed up
// to `maximumRedirects`, never from https down to http, and drop the request's origin-bound headers once they
// leave its origin. The idle limit runs on the given clock. Create and use it on one thread (the main thread).
class NetworkHttp final : public Http {
public:
    static constexpr int maximumRedirects = 16;

    explicit NetworkHttp(std::shared_ptr<Support::Clock> clock = std::make_shared<Support::SystemClock>(),
                         std::shared_ptr<Support::Sleeper> sleeper = std::make_shared<Support::SystemSleeper>());
    ~NetworkHttp() override;

    Support::Task<HttpResponse> send(HttpRequest request, Support::CancelToken token = {}) override;

private:
    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
};

} // namespace Platform

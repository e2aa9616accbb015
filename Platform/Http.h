#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"
#include "Support/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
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
    // The most body bytes the answer may bring, after content decoding. A larger answer fails with
    // TransportError::dataLengthExceedsMaximum as soon as its Content-Length or the bytes read so far show it;
    // the rest is never read. None: no cap.
    std::optional<qint64> maximumBytes;
    // With maximumBytes: an answer larger than the cap is cut there instead of failing; its body is the first
    // maximumBytes bytes and HttpResponse::isCut is set. Only `send` cuts; `download` fails as without it.
    bool cutsAtMaximum = false;
    // Sees each decoded piece of the final answer's body as it arrives; true ends the reading after that piece,
    // with the body so far and HttpResponse::isCut set. Only `send` calls it.
    std::function<bool(QByteArrayView)> stopsAfter;
    // The whole exchange (lookups, redirects and body) fails with TransportError::timedOut once it lasts longer.
    std::optional<std::chrono::milliseconds> totalLimit;

    // Plain http to any host, not only to loopback addresses: for pages that people name, never for the app's
    // own services. A redirect from https down to http stays refused.
    bool allowsPlainHttp = false;
    // The most redirects followed before TransportError::tooManyRedirects; none: NetworkHttp::maximumRedirects.
    std::optional<int> maximumRedirects;

    // Which addresses the exchange may connect to. Other than `any`, each host (the first and every redirect's)
    // is resolved first; the exchange connects to the first address that isPublicAddress (PublicAddress.h) admits (loopback ones
    // too with `publicOrLoopback`, for tests), still naming the host in "Host" and checking its certificate, so a
    // second lookup cannot lead elsewhere. With no such address it fails with TransportError::addressNotAllowed
    // before connecting. Credentials written into a URL are dropped.
    enum class Destinations { any, publicOnly, publicOrLoopback };
    Destinations destinations = Destinations::any;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    // Where the answer came from, after redirects.
    QUrl url;
    // The body is only the first part of the answer (HttpRequest::cutsAtMaximum, HttpRequest::stopsAfter).
    bool isCut = false;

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
    // An answer that is no well-formed HTTP answer (a protocol error).
    static constexpr int badServerResponse = -1011;
    // A body that cannot be decoded as its content encoding says (a gzip body that is not gzip, say).
    static constexpr int cannotDecodeContentData = -1016;
    // Plain http to a host that is not a loopback address, or a redirect from https down to http.
    static constexpr int insecureConnection = -1022;
    // The answer is larger than the request's maximumBytes.
    static constexpr int dataLengthExceedsMaximum = -1103;
    static constexpr int secureConnectionFailed = -1200;
    // Ours, not a URL-loading code: the host has no address the request's Destinations admit.
    static constexpr int addressNotAllowed = -2000;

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
    // cancelled (the exchange is aborted). Only an answer that arrived whole with a real HTTP status is an
    // answer: a body that cannot be decoded or a broken exchange is a TransportError, never a cut-off success.
    // A request whose header names or values hold CR, LF or NUL is refused (TransportError::badURL) before
    // anything is sent.
    virtual Support::Task<HttpResponse> send(HttpRequest request, Support::CancelToken token = {}) = 0;

    // As send, but the body of an answer with a status of 200 to 299 goes to `file` instead of `body`. The file
    // (mode 0600, its folder created 0700 when missing) is written beside its place and renamed onto it once the
    // answer is whole, so `file` never holds a cut-off body: on any failure it is left as it was. The body of
    // any other status is dropped and `file` is untouched. Also throws Platform::FileError when the file cannot
    // be written. This default reads the answer through send (for stand-ins); NetworkHttp streams it.
    virtual Support::Task<HttpResponse> download(HttpRequest request, QString file, Support::CancelToken token = {});
};

// Whether a remote URL may be fetched at all: https, or plain http to a loopback address. Other schemes
// (file:, qrc:, data: ...) never may.
bool isAllowedRemoteURL(const QUrl& url);

// Http over QNetworkAccessManager. No disk cache and no cookies. Only https, or http to loopback addresses
// (TransportError::insecureConnection otherwise; unsupportedURL for other schemes). Redirects are followed up
// to `maximumRedirects`, never from https down to http, and drop the request's origin-bound headers once they
// leave its origin. The idle limit runs on the given clock. It asks for gzip and deflate itself (unless the
// request names an Accept-Encoding) and decodes bodies with ContentDecoder as they arrive, so a body that is not
// whole in its coding is TransportError::cannotDecodeContentData and a byte cap ends the exchange near the cap;
// the answer's headers then no longer name the coding or the wire length. Create and use it on one thread (the
// main thread).
class NetworkHttp final : public Http {
public:
    static constexpr int maximumRedirects = 16;

    explicit NetworkHttp(std::shared_ptr<Support::Clock> clock = std::make_shared<Support::SystemClock>(),
                         std::shared_ptr<Support::Sleeper> sleeper = std::make_shared<Support::SystemSleeper>());
    ~NetworkHttp() override;

    Support::Task<HttpResponse> send(HttpRequest request, Support::CancelToken token = {}) override;
    // Streams the body into the file as it arrives; memory stays bounded whatever the answer's size.
    Support::Task<HttpResponse> download(HttpRequest request, QString file, Support::CancelToken token = {}) override;

private:
    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
};

} // namespace Platform

#include "Platform/Http.h"

#include "Support/Async/Completion.h"
#include "Support/Async/Spawn.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>

namespace Platform {

using Support::CancellationError;
using Support::Duration;

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

TransportError::TransportError(int code, QString detail)
    : Error(detail.isEmpty() ? QStringLiteral("transport error %1").arg(code)
                             : QStringLiteral("transport error %1: %2").arg(code).arg(detail)),
      m_code(code)
{
}

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Throws when the URL may not be fetched.
void checkURL(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        throw TransportError(TransportError::badURL, url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        throw TransportError(TransportError::unsupportedURL, scheme);
    if (url.host().isEmpty())
        throw TransportError(TransportError::badURL, url.toDisplayString());
    if (scheme == u"http" && !isLoopbackHost(url.host()))
        throw TransportError(TransportError::insecureConnection, url.host());
}

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

int transportCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return TransportError::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return TransportError::networkConnectionLost;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportError::cannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError::secureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return TransportError::notConnectedToInternet;
    case QNetworkReply::TooManyRedirectsError:
        return TransportError::tooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
        return TransportError::insecureConnection;
    case QNetworkReply::ProtocolUnknownError:
        return TransportError::unsupportedURL;
    default:
        return TransportError::unknown;
    }
}

// Errors Qt reports for an answer that did arrive with an HTTP status (4xx and 5xx).
bool isStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError || (error >= 201 && error < 399) || (error >= 401 && error <= 499);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request/answer on the wire.
struct Hop {
    QPointer<QNetworkReply> reply;
    Support::Completion<void> finished;
    Duration lastActivity{0};
    bool timedOut = false;
    bool cancelled = false;
    Support::CancelSource watchdog;
};

Support::Task<void> watchIdle(std::shared_ptr<Hop> hop, std::shared_ptr<Support::Clock> clock,
                              std::shared_ptr<Support::Sleeper> sleeper, Duration limit)
{
    try {
        for (;;) {
            const Duration idle = clock->uptime() - hop->lastActivity;
            if (idle >= limit) {
                hop->timedOut = true;
                if (hop->reply)
                    hop->reply->abort();
                co_return;
            }
            co_await sleeper->sleep(limit - idle, hop->watchdog.token());
        }
    } catch (const CancellationError&) {
    }
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool isBodyHeader(const QByteArray& name)
{
    return name.compare("Content-Type", Qt::CaseInsensitive) == 0
        || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
}

Support::Task<HttpResponse> exchange(std::shared_ptr<QNetworkAccessManager> manager,
                                     std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                                     HttpRequest request, Support::CancelToken token)
{
    token.throwIfCancelled();
    checkURL(request.url);
    const QUrl origin = request.url;
    QUrl url = request.url;
    QByteArray method = request.method;
    std::optional<QByteArray> body = request.body;
    HttpHeaders headers = request.headers;
    const Duration idleLimit = request.idleLimit;

    for (int redirects = 0;; ++redirects) {
        QNetworkRequest wire(url);
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto& [name, value] : headers)
            wire.setRawHeader(name, value);

        auto hop = std::make_shared<Hop>();
        hop->lastActivity = clock->uptime();
        QNetworkReply* reply = nullptr;
        if (body)
            reply = manager->sendCustomRequest(wire, method, *body);
        else if (method == "GET")
            reply = manager->get(wire);
        else
            reply = manager->sendCustomRequest(wire, method);
        std::unique_ptr<QNetworkReply, ReplyDeleter> owned(reply);
        hop->reply = reply;

        const auto touch = [hop, clock] { hop->lastActivity = clock->uptime(); };
        QObject::connect(reply, &QNetworkReply::finished, reply, [hop] { hop->finished.resolve(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, touch);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, touch);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, touch);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, touch);
        auto cancelling = token.onCancel([hop] {
            hop->cancelled = true;
            if (hop->reply)
                hop->reply->abort();
        });
        Support::spawn(watchIdle(hop, clock, sleeper, idleLimit));

        co_await hop->finished;
        hop->watchdog.cancel();
        cancelling.reset();

        if (hop->cancelled)
            throw CancellationError();
        if (hop->timedOut)
            throw TransportError(TransportError::timedOut, url.host());
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid() || !isStatusError(reply->error()))
            throw TransportError(transportCode(reply->error()), reply->errorString());
        const int status = statusAttribute.toInt();

        const QByteArray location = reply->rawHeader("Location");
        if (isRedirect(status) && !location.isEmpty()) {
            if (redirects >= NetworkHttp::maximumRedirects)
                throw TransportError(TransportError::tooManyRedirects, url.host());
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (url.scheme().compare(u"https", Qt::CaseInsensitive) == 0
                && next.scheme().compare(u"http", Qt::CaseInsensitive) == 0)
                throw TransportError(TransportError::insecureConnection, QStringLiteral("redirect down to http"));
            checkURL(next);
            if (!sameOrigin(origin, next)) {
                if (!request.followsRedirectsToOtherOrigins)
                    throw TransportError(TransportError::insecureConnection,
                                         QStringLiteral("redirect to another origin refused"));
                // Once the exchange has left the first origin, its credentials never travel again.
                headers.removeIf([&](const auto& header) {
                    return std::any_of(request.originBoundHeaders.cbegin(), request.originBoundHeaders.cend(),
                                       [&](const QByteArray& bound) {
                                           return header.first.compare(bound, Qt::CaseInsensitive) == 0;
                                       });
                });
            }
            const bool becomesGet = (status == 303 && method != "HEAD")
                || ((status == 301 || status == 302) && method == "POST");
            if (becomesGet) {
                method = "GET";
                body.reset();
                headers.removeIf([](const auto& header) { return isBodyHeader(header.first); });
            }
            url = next;
            continue;
        }

        HttpResponse response;
        response.status = status;
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        response.url = url;
        co_return response;
    }
}

} // namespace

bool isAllowedRemoteURL(const QUrl& url)
{
    try {
        checkURL(url);
        return true;
    } catch (const TransportError&) {
        return false;
    }
}

NetworkHttp::NetworkHttp(std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper)
    : m_manager(std::make_shared<QNetworkAccessManager>()), m_clock(std::move(clock)), m_sleeper(std::move(sleeper))
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkHttp::~NetworkHttp() = default;

Support::Task<HttpResponse> NetworkHttp::send(HttpRequest request, Support::CancelToken token)
{
    // The exchange holds the manager, so it may outlive this object.
    return exchange(m_manager, m_clock, m_sleeper, std::move(request), std::move(token));
}

} // namespace Platform

#include "Platform/Http.h"

#include "Platform/ContentDecoder.h"
#include "Platform/Files.h"
#include "Platform/PublicAddress.h"
#include "Support/Async/Completion.h"
#include "Support/Async/Spawn.h"

#include <QHostAddress>
#include <QHostInfo>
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
void checkURL(const QUrl& url, bool allowsPlainHttp = false)
{
    if (!url.isValid() || url.isRelative())
        throw TransportError(TransportError::badURL, url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        throw TransportError(TransportError::unsupportedURL, scheme);
    if (url.host().isEmpty())
        throw TransportError(TransportError::badURL, url.toDisplayString());
    if (scheme == u"http" && !allowsPlainHttp && !isLoopbackHost(url.host()))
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
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
        return TransportError::badServerResponse;
    case QNetworkReply::UnknownContentError:
        return TransportError::cannotDecodeContentData;
    default:
        return TransportError::unknown;
    }
}

// The error Qt reports for an answer with an HTTP error status, and nothing else.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// Whether the reply is a whole answer with a real HTTP status. Qt reports a body it could not decode
// ("Decompression failed") and protocol faults in the same error ranges as HTTP statuses, with the answer's
// status still set: those are transport failures, never answers.
bool isStatusAnswer(int status, QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError || (status >= 400 && error == errorOfStatus(status));
}

// Header text that would end the header line early or smuggle another header in.
bool holdsLineBreakOrNul(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

void checkHeaders(const HttpHeaders& headers)
{
    for (const auto& [name, value] : headers) {
        // Only the name is told: values may be credentials.
        if (holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value))
            throw TransportError(TransportError::badURL,
                                 QStringLiteral("header \"%1\" holds a line break or NUL; nothing was sent")
                                     .arg(QString::fromLatin1(name.toPercentEncoding())));
    }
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
    bool tooLarge = false;
    // The body was cut on purpose (HttpRequest::cutsAtMaximum, HttpRequest::stopsAfter).
    bool cut = false;
    // The body is not well-formed in its content coding, or names a coding that cannot be decoded.
    bool undecodable = false;
    // Bytes of this hop's body on the wire, and after decoding.
    qint64 wireBytes = 0;
    qint64 received = 0;
    std::unique_ptr<ContentDecoder> decoder;
    Support::CancelSource watchdog;
};

// A body kept in memory as it arrives, in blocks joined once at the end: one array growing piece by piece would
// be copied again and again, holding two copies at every step.
class BodyBlocks {
public:
    // A body of known size goes into one block of that size, so it is never joined.
    void expect(qsizetype size)
    {
        if (m_blocks.isEmpty() && size > 0) {
            m_blocks.append(QByteArray());
            m_blocks.last().reserve(size);
        }
    }

    void append(QByteArrayView piece)
    {
        if (m_blocks.isEmpty() || m_blocks.last().size() + piece.size() > m_blocks.last().capacity()) {
            m_blocks.append(QByteArray());
            m_blocks.last().reserve(std::max(blockBytes, piece.size()));
        }
        m_blocks.last().append(piece);
        m_size += piece.size();
    }

    QByteArray take()
    {
        QByteArray whole;
        if (m_blocks.size() == 1) {
            whole = std::move(m_blocks.first());
            whole.squeeze();
        } else {
            whole.reserve(m_size);
            for (QByteArray& block : m_blocks) {
                whole.append(block);
                block = QByteArray();
            }
        }
        m_blocks.clear();
        m_size = 0;
        return whole;
    }

private:
    static constexpr qsizetype blockBytes = 1 << 20;
    QList<QByteArray> m_blocks;
    qsizetype m_size = 0;
};

// Where the final answer's body goes, decoded piece by piece as it arrives.
struct BodySink {
    std::optional<qint64> maximumBytes;
    bool cutsAtMaximum = false;
    std::function<bool(QByteArrayView)> stopsAfter;
    // Download mode: the body of a 2xx answer goes to this file; other bodies are dropped.
    std::optional<QString> file;
    std::unique_ptr<Files::AtomicFileWriter> writer;
    std::exception_ptr writeFailure;
    BodyBlocks body;
};

// Ends the exchange's claim on its partial file: unless committed, the temporary file goes with the exchange,
// not later with the reply that still refers to the sink.
struct PartialFileDropper {
    std::shared_ptr<BodySink> sink;
    explicit PartialFileDropper(std::shared_ptr<BodySink> held) : sink(std::move(held)) {}
    PartialFileDropper(const PartialFileDropper&) = delete;
    PartialFileDropper& operator=(const PartialFileDropper&) = delete;
    ~PartialFileDropper() { sink->writer.reset(); }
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

std::optional<int> statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

// Whether the reply, once it has its status, is a redirect that will be followed (its body is not wanted).
bool isFollowedRedirect(const QNetworkReply& reply)
{
    const std::optional<int> status = statusOf(reply);
    return status && isRedirect(*status) && !reply.rawHeader("Location").isEmpty();
}

// The answer's own length, when it states one.
std::optional<qint64> statedLength(const QNetworkReply& reply)
{
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

bool isIdentityCoded(const QNetworkReply& reply)
{
    return ContentDecoder::codingOf(reply.rawHeader("Content-Encoding")) == ContentDecoder::Coding::identity;
}

// The most bytes on the wire a body of `cap` decoded bytes may take: a compressed body is rarely larger than
// its content, and never by much. Also bounds bodies that would decode to next to nothing.
qint64 wireAllowance(qint64 cap)
{
    return cap + cap / 4 + 64 * 1024;
}

// Takes what the reply holds now and decodes it. Ends the exchange (abort) once the body passes its cap, is not
// well-formed in its content coding, or cannot be written.
void takeBody(Hop& hop, BodySink& sink)
{
    QNetworkReply* reply = hop.reply;
    if (!reply || hop.tooLarge || hop.cut || hop.undecodable || sink.writeFailure || !reply->isOpen())
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    hop.wireBytes += chunk.size();
    const bool cuts = sink.cutsAtMaximum && !sink.file;
    // A body that is cut rather than refused is judged by its wire bytes only after they are decoded below.
    if (!cuts && sink.maximumBytes && hop.wireBytes > wireAllowance(*sink.maximumBytes)) {
        hop.tooLarge = true;
        reply->abort();
        return;
    }
    // A redirect's own body is not wanted.
    if (isFollowedRedirect(*reply))
        return;
    if (!hop.decoder) {
        const std::optional<ContentDecoder::Coding> coding =
            ContentDecoder::codingOf(reply->rawHeader("Content-Encoding"));
        if (!coding) {
            hop.undecodable = true;
            reply->abort();
            return;
        }
        hop.decoder = std::make_unique<ContentDecoder>(*coding);
        // Under a cap the stated length has been checked against it, so it is safe to make room for.
        const std::optional<qint64> length = statedLength(*reply);
        if (!sink.file && sink.maximumBytes && length && *coding == ContentDecoder::Coding::identity)
            sink.body.expect(qsizetype(*length));
    }
    const std::optional<int> status = statusOf(*reply);
    const bool toFile = sink.file.has_value();
    const bool kept = !toFile || (status && *status >= 200 && *status <= 299);
    const bool decoded = hop.decoder->decode(chunk, [&](QByteArrayView piece) {
        hop.received += piece.size();
        if (sink.maximumBytes && hop.received > *sink.maximumBytes) {
            if (!cuts) {
                hop.tooLarge = true;
                return false;
            }
            sink.body.append(piece.first(piece.size() - (hop.received - *sink.maximumBytes)));
            hop.cut = true;
            return false;
        }
        if (!kept)
            return true;
        if (!toFile) {
            sink.body.append(piece);
            if (sink.stopsAfter && sink.stopsAfter(piece)) {
                hop.cut = true;
                return false;
            }
            return true;
        }
        try {
            if (!sink.writer)
                sink.writer = std::make_unique<Files::AtomicFileWriter>(*sink.file);
            sink.writer->write(piece);
            return true;
        } catch (...) {
            sink.writeFailure = std::current_exception();
            return false;
        }
    });
    if (!decoded) {
        if (!hop.tooLarge && !hop.cut && !sink.writeFailure)
            hop.undecodable = true;
        reply->abort();
    } else if (cuts && sink.maximumBytes && hop.wireBytes > wireAllowance(*sink.maximumBytes)) {
        // Wire bytes that decode to next to nothing end the body too.
        hop.cut = true;
        reply->abort();
    }
}

// Refuses an answer whose stated length already passes the cap, before its body is read.
void checkStatedLength(Hop& hop, const BodySink& sink)
{
    QNetworkReply* reply = hop.reply;
    if (!reply || !sink.maximumBytes || (sink.cutsAtMaximum && !sink.file) || hop.tooLarge || !statusOf(*reply))
        return;
    const std::optional<qint64> length = statedLength(*reply);
    const qint64 allowed = isIdentityCoded(*reply) ? *sink.maximumBytes : wireAllowance(*sink.maximumBytes);
    if (length && *length > allowed) {
        hop.tooLarge = true;
        reply->abort();
    }
}

// The answer's headers as the caller sees the body: once decoded, its coding and wire length no longer apply.
HttpHeaders answerHeaders(const QNetworkReply& reply)
{
    HttpHeaders headers = reply.rawHeaderPairs();
    if (!isIdentityCoded(reply)) {
        headers.removeIf([](const auto& header) {
            return header.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0
                || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    return headers;
}

bool hasHeader(const HttpHeaders& headers, QByteArrayView name)
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Replies buffer at most this much before the body is taken, so a fast sender cannot fill memory.
constexpr qint64 replyBufferBytes = 1 << 20;

// The addresses of a host; an address written as the host is its own answer.
Support::Task<QList<QHostAddress>> lookUpHost(QString host, Support::CancelToken token)
{
    token.throwIfCancelled();
    const QHostAddress literal(host);
    if (!literal.isNull())
        co_return QList<QHostAddress>{literal};
    Support::Completion<QHostInfo> done;
    const auto context = std::make_unique<QObject>();
    const int lookup = QHostInfo::lookupHost(host, context.get(), [done](const QHostInfo& info) mutable { done.resolve(info); });
    auto cancelling = token.onCancel([done, lookup]() mutable {
        QHostInfo::abortHostLookup(lookup);
        done.fail(CancellationError());
    });
    const QHostInfo info = co_await done;
    cancelling.reset();
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        throw TransportError(TransportError::cannotFindHost, host);
    co_return info.addresses();
}

// The address an exchange with restricted destinations connects to for `host`.
Support::Task<QHostAddress> admittedAddress(QString host, HttpRequest::Destinations destinations,
                                            Support::CancelToken token)
{
    const QList<QHostAddress> addresses = co_await lookUpHost(host, token);
    for (const QHostAddress& address : addresses) {
        if (isPublicAddress(address) || (destinations == HttpRequest::Destinations::publicOrLoopback && address.isLoopback()))
            co_return address;
    }
    throw TransportError(TransportError::addressNotAllowed, host);
}

// The "Host" value of a URL: its host (IPv6 in brackets) and a port that is not the scheme's own.
QByteArray hostHeaderOf(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (QHostAddress(url.host()).protocol() == QAbstractSocket::IPv6Protocol)
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

// Ends the exchange, by cancelling it, once its total limit has passed.
Support::Task<void> watchTotalLimit(std::shared_ptr<Support::Sleeper> sleeper, Duration limit, Support::CancelToken timer,
                                    Support::CancelSource exchange, std::shared_ptr<bool> passed)
{
    try {
        co_await sleeper->sleep(limit, timer);
    } catch (const CancellationError&) {
        co_return; // the exchange ended first
    }
    *passed = true;
    exchange.cancel();
}

Support::Task<HttpResponse> exchangeHops(std::shared_ptr<QNetworkAccessManager> manager,
                                     std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                                     HttpRequest request, std::optional<QString> file, Support::CancelToken token)
{
    token.throwIfCancelled();
    checkURL(request.url, request.allowsPlainHttp);
    checkHeaders(request.headers);
    const bool screened = request.destinations != HttpRequest::Destinations::any;
    const int redirectLimit = request.maximumRedirects.value_or(NetworkHttp::maximumRedirects);
    QUrl url = request.url;
    if (screened)
        url.setUserInfo(QString());
    const QUrl origin = url;
    QByteArray method = request.method;
    std::optional<QByteArray> body = request.body;
    HttpHeaders headers = request.headers;
    const Duration idleLimit = request.idleLimit;
    const auto sink = std::make_shared<BodySink>();
    sink->maximumBytes = request.maximumBytes;
    sink->cutsAtMaximum = request.cutsAtMaximum;
    sink->stopsAfter = request.stopsAfter;
    sink->file = std::move(file);
    const PartialFileDropper dropper{sink};

    for (int redirects = 0;; ++redirects) {
        QUrl wireURL = url;
        std::optional<QByteArray> hostHeader;
        if (screened) {
            // Connect to the very address that was checked, so that another lookup cannot lead elsewhere.
            const QHostAddress address = co_await admittedAddress(url.host(), request.destinations, token);
            wireURL.setHost(address.toString());
            hostHeader = hostHeaderOf(url);
        }
        QNetworkRequest wire(wireURL);
        if (screened) {
            wire.setPeerVerifyName(url.host());
            wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        }
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto& [name, value] : headers)
            wire.setRawHeader(name, value);
        if (hostHeader)
            wire.setRawHeader("Host", *hostHeader);
        // Asking for the codings ourselves keeps Qt from decoding them: its decoder passes a cut-off or damaged
        // body off as a whole one, and the cap must count decoded bytes as they come.
        if (!hasHeader(headers, "Accept-Encoding"))
            wire.setRawHeader("Accept-Encoding", "gzip, deflate");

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
        reply->setReadBufferSize(replyBufferBytes);

        const auto touch = [hop, clock] { hop->lastActivity = clock->uptime(); };
        QObject::connect(reply, &QNetworkReply::finished, reply, [hop] { hop->finished.resolve(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [hop, sink, touch] {
            touch();
            checkStatedLength(*hop, *sink);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [hop, sink, touch] {
            touch();
            takeBody(*hop, *sink);
        });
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
        takeBody(*hop, *sink);

        if (hop->cancelled)
            throw CancellationError();
        if (hop->cut) {
            const std::optional<int> cutStatus = statusOf(*reply);
            if (!cutStatus)
                throw TransportError(transportCode(reply->error()), reply->errorString());
            HttpResponse response;
            response.status = *cutStatus;
            response.headers = answerHeaders(*reply);
            response.url = url;
            response.body = sink->body.take();
            response.isCut = true;
            co_return response;
        }
        if (hop->timedOut)
            throw TransportError(TransportError::timedOut, url.host());
        if (hop->tooLarge)
            throw TransportError(TransportError::dataLengthExceedsMaximum,
                                 QStringLiteral("answer larger than %1 bytes").arg(*request.maximumBytes));
        if (sink->writeFailure)
            std::rethrow_exception(sink->writeFailure);
        if (hop->undecodable)
            throw TransportError(TransportError::cannotDecodeContentData, url.host());
        const std::optional<int> status = statusOf(*reply);
        if (!status || !isStatusAnswer(*status, reply->error()))
            throw TransportError(transportCode(reply->error()), reply->errorString());

        const QByteArray location = reply->rawHeader("Location");
        if (isRedirect(*status) && !location.isEmpty()) {
            if (redirects >= redirectLimit)
                throw TransportError(TransportError::tooManyRedirects, url.host());
            QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (screened)
                next.setUserInfo(QString());
            if (url.scheme().compare(u"https", Qt::CaseInsensitive) == 0
                && next.scheme().compare(u"http", Qt::CaseInsensitive) == 0)
                throw TransportError(TransportError::insecureConnection, QStringLiteral("redirect down to http"));
            checkURL(next, request.allowsPlainHttp);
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
            const bool becomesGet = (*status == 303 && method != "HEAD")
                || ((*status == 301 || *status == 302) && method == "POST");
            if (becomesGet) {
                method = "GET";
                body.reset();
                headers.removeIf([](const auto& header) { return isBodyHeader(header.first); });
            }
            url = next;
            continue;
        }

        if (hop->decoder && !hop->decoder->isComplete())
            throw TransportError(TransportError::cannotDecodeContentData,
                                 QStringLiteral("the body ends before its content coding does"));

        HttpResponse response;
        response.status = *status;
        response.headers = answerHeaders(*reply);
        response.url = url;
        if (!sink->file) {
            response.body = sink->body.take();
        } else if (*status >= 200 && *status <= 299) {
            // An empty body still makes an (empty) file.
            if (!sink->writer)
                sink->writer = std::make_unique<Files::AtomicFileWriter>(*sink->file);
            sink->writer->commit();
        }
        co_return response;
    }
}

Support::Task<HttpResponse> exchange(std::shared_ptr<QNetworkAccessManager> manager,
                                     std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                                     HttpRequest request, std::optional<QString> file, Support::CancelToken token)
{
    if (!request.totalLimit)
        co_return co_await exchangeHops(manager, clock, sleeper, std::move(request), std::move(file), token);
    // One source for the caller's cancellation and the limit: either aborts what is under way.
    Support::CancelSource within(token);
    Support::CancelSource timer;
    const auto passed = std::make_shared<bool>(false);
    Support::spawn(watchTotalLimit(sleeper, *request.totalLimit, timer.token(), within, passed));
    struct TimerStop {
        Support::CancelSource timer;
        ~TimerStop() { timer.cancel(); }
    } stop{timer};
    try {
        HttpResponse response = co_await exchangeHops(manager, clock, sleeper, std::move(request), std::move(file),
                                                      within.token());
        co_return response;
    } catch (const CancellationError&) {
        if (!*passed)
            throw;
    }
    throw TransportError(TransportError::timedOut, QStringLiteral("the exchange took longer than its limit"));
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
    return exchange(m_manager, m_clock, m_sleeper, std::move(request), std::nullopt, std::move(token));
}

Support::Task<HttpResponse> NetworkHttp::download(HttpRequest request, QString file, Support::CancelToken token)
{
    return exchange(m_manager, m_clock, m_sleeper, std::move(request), std::move(file), std::move(token));
}

Support::Task<HttpResponse> Http::download(HttpRequest request, QString file, Support::CancelToken token)
{
    HttpResponse response = co_await send(std::move(request), std::move(token));
    if (response.status >= 200 && response.status <= 299)
        Files::writeAtomically(file, response.body);
    response.body.clear();
    co_return response;
}

} // namespace Platform

/*
 * Turns the kit's calls into POST requests under the checked base URL, each with the kit's headers
 * and a compact JSON body, and maps every outcome to a reply body or a DaroduvError. The endpoint
 * methods build a body and a customer path from the escaped app user id, then go through request.
 * request refuses everything when the constructor judged the base URL unacceptable. A watchdog
 * task started for each request cancels it after requestLimit, and replies that carry data are
 * read through decode, which turns a parse failure into invalidResponse.
 */
#include "DaroduvKitCore/DaroduvAPI.h"

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "DaroduvKitCore/SystemFacts.h"
#include "Platform/BundleInfo.h"
#include "Support/Async/Spawn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace DaroduvKitCore {

namespace {

// The platform's wording for transport failures, without the host or URL that the transport's own message
// carries.
QString transportDescription(int code)
{
    using Platform::TransportError;
    // Unknown codes fall to the generic text, so every code still gives a fixed description that
    // holds no host or URL.
    switch (code) {
    case TransportError::timedOut:
        return QStringLiteral("The request timed out.");
    case TransportError::cannotFindHost:
    case TransportError::dnsLookupFailed:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case TransportError::cannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case TransportError::networkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case TransportError::notConnectedToInternet:
        return QStringLiteral("The Internet connection appears to be offline.");
    case TransportError::tooManyRedirects:
        return QStringLiteral("Too many HTTP redirects.");
    case TransportError::insecureConnection:
        return QStringLiteral("The resource could not be loaded because the connection is not secure or it "
                              "was redirected to another server.");
    case TransportError::secureConnectionFailed:
        return QStringLiteral("An SSL error has occurred and a secure connection to the server cannot be made.");
    case TransportError::badURL:
    case TransportError::unsupportedURL:
        return QStringLiteral("unsupported URL");
    default:
        return QStringLiteral("An unknown error occurred.");
    }
}

// Decodes the whole body as UTF-8; any invalid sequence gives an empty string, so a binary error
// body adds nothing to the message.
QString utf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// A decimal integer: optional sign, then only the digits 0-9, within 64 bits.
std::optional<qint64> decimalBuild(const QString& text)
{
    // Examples: "42" and "-7" give 42 and -7, while "", "+", "1.2" and " 42" give none. The digit
    // loop lets only plain decimal text reach the conversion, whose ok flag then refuses
    // "99999999999999999999" as beyond 64 bits.
    if (text.isEmpty())
        return std::nullopt;
    qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Shared by one request and its watchdog. Cancelling request stops the transfer, cancelling
// watchdog wakes the sleeping watchdog, and timedOut tells the request side which of the two ended
// it.
struct RequestWatch {
    Support::CancelSource request;
    Support::CancelSource watchdog;
    bool timedOut = false;
};

// Sleeps for requestLimit and, only if it is not woken first, marks the time-out and cancels the
// request. The cancellation that request sends on each exit lands in the empty catch, so the
// spawned task ends without an error.
Support::Task<void> watchRequest(std::shared_ptr<RequestWatch> watch, std::shared_ptr<Support::Sleeper> sleeper)
{
    try {
        co_await sleeper->sleep(DaroduvAPI::requestLimit, watch->watchdog.token());
        watch->timedOut = true;
        watch->request.cancel();
    } catch (const Support::CancellationError&) {
    }
}

} // namespace

AppInfo AppInfo::current()
{
    const Platform::BundleInfo& bundle = Platform::BundleInfo::main();
    return AppInfo{bundle.text(Platform::BundleInfo::shortVersionKey).value_or(QString()),
                   bundle.text(Platform::BundleInfo::versionKey).value_or(QString()), SystemFacts::platformName()};
}

// m_baseAccepted is computed from m_baseURL in the initializer list, which works because m_baseURL
// is declared before it. A rejected URL is logged once here, and every later request fails without
// touching the network.
DaroduvAPI::DaroduvAPI(QUrl baseURL, QString apiKey, std::shared_ptr<Platform::Http> http, AppInfo app,
                       std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper)
    : m_baseURL(std::move(baseURL)), m_baseAccepted(isAcceptableBaseURL(m_baseURL)), m_apiKey(std::move(apiKey)),
      m_http(std::move(http)), m_app(std::move(app)), m_clock(std::move(clock)), m_sleeper(std::move(sleeper))
{
    if (!m_baseAccepted)
        daroduvLog(DaroduvLogLevel::error,
                   QStringLiteral("the base URL must be https (http only to a loopback address) without user, query "
                                  "or fragment; nothing will be sent"));
}

bool DaroduvAPI::isAcceptableBaseURL(const QUrl& url)
{
    return Platform::isAllowedRemoteURL(url) && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QString DaroduvAPI::escapedPathComponent(const QString& appUserID)
{
    QString escaped;
    // Walks by Unicode scalar, so a valid surrogate pair is tested and copied as one. An emoji
    // becomes its four UTF-8 bytes, never two separate halves. Example: "a b/é" gives "a%20b%2Fé",
    // since é is a letter and space and slash are one byte each, printed as two uppercase hex
    // digits.
    for (auto it = appUserID.cbegin(); it != appUserID.cend();) {
        char32_t scalar = it->unicode();
        qsizetype width = 1;
        if (it->isHighSurrogate() && it + 1 != appUserID.cend() && (it + 1)->isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(*it, *(it + 1));
            width = 2;
        }
        const QString piece(it, width);
        const bool kept = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-'
            || scalar == U'.' || scalar == U'_' || scalar == U'~';
        if (kept) {
            escaped += piece;
        } else {
            for (const char byte : piece.toUtf8())
                escaped += QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
        }
        it += width;
    }
    return escaped;
}

QString DaroduvAPI::customerPath(const QString& appUserID, const QString& endpoint)
{
    // Example: id "u 1" and endpoint "config" give "v1/customers/u%201/config"; there is no
    // leading slash, so the path is relative to the base.
    return QStringLiteral("v1/customers/") + escapedPathComponent(appUserID) + QLatin1Char('/') + endpoint;
}

Support::Task<QByteArray> DaroduvAPI::request(QByteArray method, QString path, std::optional<QJsonObject> body)
{
    if (!m_baseAccepted)
        throw DaroduvError::network(transportDescription(Platform::TransportError::unsupportedURL));

    // The trailing slash makes the path append rather than replace the last segment. A base ending
    // in /api yields .../api/v1/customers/... instead of dropping api.
    QString address = m_baseURL.toString(QUrl::FullyEncoded);
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    Platform::HttpRequest request;
    request.method = method;
    request.url = QUrl(address + path, QUrl::TolerantMode);
    request.idleLimit = idleLimit;
    // Redirects stay within the base URL's origin, and a reply above maximumAnswerBytes fails in
    // transport instead of being read.
    request.followsRedirectsToOtherOrigins = false;
    request.maximumBytes = maximumAnswerBytes;
    request.headers = {
        {"Authorization", "Bearer " + m_apiKey.toUtf8()},
        {"Content-Type", "application/json"},
        {"X-Vossa-Platform", m_app.platform.toUtf8()},
        {"X-Vossa-SDK-Version", sdkVersion.toUtf8()},
        {"X-App-Version", m_app.shortVersion.toUtf8()},
        {"X-App-Build", m_app.build.toUtf8()},
    };
    // No storefront exists here, so "X-Vossa-Country" is never sent.
    if (body)
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);

    // The watchdog runs as its own task. Each exit below cancels it, so a finished request does
    // not leave a sleeper pending for the rest of requestLimit.
    auto watch = std::make_shared<RequestWatch>();
    Support::spawn(watchRequest(watch, m_sleeper));
    Platform::HttpResponse response;
    try {
        response = co_await m_http->send(std::move(request), watch->request.token());
        watch->watchdog.cancel();
    } catch (const Support::CancellationError&) {
        watch->watchdog.cancel();
        // A cancellation caused by the watchdog becomes a timed-out network error; any other
        // cancellation passes on unchanged.
        if (watch->timedOut)
            throw DaroduvError::network(transportDescription(Platform::TransportError::timedOut));
        throw;
    } catch (const Platform::TransportError& error) {
        watch->watchdog.cancel();
        // A transport failure is reported only by its code's fixed text, never by the transport's
        // own message.
        throw DaroduvError::network(transportDescription(error.code()));
    } catch (...) {
        watch->watchdog.cancel();
        throw;
    }

    // A status below 100 is not a real HTTP answer and gives invalidResponse; statuses 100 to 399
    // return the body as is.
    if (response.status < 100)
        throw DaroduvError::invalidResponse();
    if (response.status < 400)
        co_return response.body;

    // These are the defaults for an error status, and a body that decodes as ErrorResponse
    // replaces the code and, when present, the message. Example: 503 with the plain body "busy"
    // gives server(503, "http_503", "busy").
    QString code = QStringLiteral("http_%1").arg(response.status);
    QString message = utf8OrEmpty(response.body);
    try {
        const ErrorResponse reply = ErrorResponse::decode(response.body);
        code = reply.error.code;
        if (reply.error.message)
            message = *reply.error.message;
    } catch (const DecodingError&) {
    }
    throw DaroduvError::server(response.status, code, message);
}

void DaroduvAPI::logDecodeFailure(const std::exception& error)
{
    daroduvLog(DaroduvLogLevel::error, QStringLiteral("decode failed: ") + QString::fromUtf8(error.what()));
}

Support::Task<void> DaroduvAPI::alias(QString from, QString to)
{
    QJsonObject body;
    body.insert(QStringLiteral("newAppUserId"), to);
    co_await request(QByteArrayLiteral("POST"), customerPath(from, QStringLiteral("alias")), body);
}

Support::Task<RemoteConfigResponse> DaroduvAPI::remoteConfig(QString appUserID)
{
    QJsonObject body;
    // The build goes in only when it is a decimal integer; otherwise an empty object is sent.
    if (const auto build = decimalBuild(m_app.build))
        body.insert(QStringLiteral("build"), *build);
    const QByteArray reply = co_await request(QByteArrayLiteral("POST"), customerPath(appUserID, QStringLiteral("config")), body);
    co_return decode<RemoteConfigResponse>(reply);
}

Support::Task<void> DaroduvAPI::postEvents(QString appUserID, QJsonObject body)
{
    co_await request(QByteArrayLiteral("POST"), customerPath(appUserID, QStringLiteral("events")), std::move(body));
}

Support::Task<void> DaroduvAPI::postAttributes(QString appUserID, QMap<QString, std::optional<QString>> attributes)
{
    QJsonObject values;
    // Absent values are written as null rather than left out, so every key given still appears in
    // the body.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        values.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
    QJsonObject body;
    body.insert(QStringLiteral("attributes"), values);
    co_await request(QByteArrayLiteral("POST"), customerPath(appUserID, QStringLiteral("attributes")), body);
}

Support::Task<QString> DaroduvAPI::postAppleSearchAdsToken(QString appUserID, QString token)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    const QByteArray reply
        = co_await request(QByteArrayLiteral("POST"), customerPath(appUserID, QStringLiteral("attribution/apple-search-ads")), body);
    co_return decode<SearchAdsTokenResponse>(reply).status;
}

} // namespace DaroduvKitCore

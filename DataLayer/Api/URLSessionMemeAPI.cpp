/*
 * Turns an APIRequest into a Platform::HttpRequest and sends it. makeURLRequest builds the URL,
 * headers and body synchronously, and send runs it before its first suspension. send then awaits
 * the transport and maps transport failures and non-2xx statuses to APIError.
 */
#include "DataLayer/Api/URLSessionMemeAPI.h"

#include "DataLayer/Api/APIError.h"
#include "Platform/BundleInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace DataLayer {

namespace {

// Query names and values are escaped as URL query items, and so are the item delimiters "&" and "=", and "+"
// (which servers read as a space).
QByteArray queryEscaped(const QString& text)
{
    // The listed characters stay literal; every other byte of the UTF-8 text, including "&", "=",
    // "+" and space, becomes %XX.
    return text.toUtf8().toPercentEncoding("!$'()*,/:;?@");
}

std::chrono::milliseconds timeLimit(const std::optional<double>& timeout)
{
    // A missing, non-finite, zero or negative timeout means the default 60 seconds.
    const double seconds = timeout && std::isfinite(*timeout) && *timeout > 0 ? *timeout : URLSessionMemeAPI::defaultTimeout;
    // Capped before scaling so the millisecond count fits qint64, and rounded up so 0.0001 s
    // becomes 1 ms rather than 0.
    return std::chrono::milliseconds(qint64(std::ceil(std::min(seconds, 1.0e9) * 1000)));
}

} // namespace

URLSessionMemeAPI::URLSessionMemeAPI(QUrl baseURL, QString appVersion, std::shared_ptr<APICredentialsStore> credentials,
                                     std::shared_ptr<Platform::Http> http)
    : m_baseURL(std::move(baseURL)),
      m_appVersion(std::move(appVersion)),
      m_credentials(std::move(credentials)),
      m_http(http ? std::move(http) : std::make_shared<Platform::NetworkHttp>())
{
}

QUrl URLSessionMemeAPI::baseURL(const QUrl& server)
{
    // Only the path, query and fragment are dropped; the base path then replaces the path.
    QUrl url = server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(basePath);
    return url;
}

QUrl URLSessionMemeAPI::productionBaseURL()
{
    // Computed once, on first use.
    static const QUrl url = baseURL(Platform::BundleInfo::main().apiServer().value_or(QUrl("https://api.invalid")));
    return url;
}

Platform::HttpRequest URLSessionMemeAPI::makeURLRequest(const APIRequest& request) const
{
    // The path joins the base with exactly one "/"; characters a path cannot hold are escaped.
    QString path = m_baseURL.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    // For a base ending in "/v3/", "memes" and "/memes" both give ".../v3/memes".
    path += request.path.startsWith(u'/') ? request.path.mid(1) : request.path;
    QUrl url = m_baseURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(path, QUrl::DecodedMode);
    if (!request.query.isEmpty()) {
        QByteArrayList items;
        // Sorted by key, so equal queries always produce the same URL.
        for (const auto& [key, value] : sortedByKey(request.query))
            items.append(queryEscaped(key) + '=' + queryEscaped(value));
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    }
    // Checked before any header or body is built, so a bad URL throws without reading the
    // credentials.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw APIError::transport(Platform::TransportError::badURL);

    Platform::HttpRequest http;
    http.url = url;
    http.method = methodText(request.method).toLatin1();
    http.idleLimit = timeLimit(request.timeout);
    http.maximumBytes = maximumAnswerBytes;
    http.originBoundHeaders << "AccountId" << "AccessToken";
    http.headers.emplaceBack("Accept", "application/json");
    http.headers.emplaceBack("AppVersion", m_appVersion.toUtf8());
    // No stored credentials means neither account header; a token is sent only along with an
    // account id.
    if (const auto credentials = m_credentials->credentials()) {
        http.headers.emplaceBack("AccountId", credentials->accountId.toUtf8());
        if (credentials->accessToken)
            http.headers.emplaceBack("AccessToken", credentials->accessToken->toUtf8());
    }
    // A prewritten JSON body wins over body, which is then ignored.
    if (request.writtenJSONBody) {
        http.headers.emplaceBack("Content-Type", "application/json");
        http.body = *request.writtenJSONBody;
    } else if (request.body) {
        if (request.bodyEncoding == APIRequest::BodyEncoding::form) {
            http.headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
            http.body = formURLEncoded(*request.body);
        } else {
            QJsonObject object;
            // Each value's toJson may throw here, so a body that JSON cannot hold fails before
            // anything is sent.
            for (auto it = request.body->cbegin(); it != request.body->cend(); ++it)
                object.insert(it.key(), it.value().toJson());
            http.headers.emplaceBack("Content-Type", "application/json");
            http.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
    }
    return http;
}

Support::Task<QByteArray> URLSessionMemeAPI::send(APIRequest request, Support::CancelToken token)
{
    // Everything this needs is taken before the first suspension; the client may go away meanwhile.
    Platform::HttpRequest wire = makeURLRequest(request);
    std::shared_ptr<Platform::Http> http = m_http;
    std::optional<int> transportFailure;
    Platform::HttpResponse response;
    try {
        response = co_await http->send(std::move(wire), token);
    } catch (const Platform::TransportError& error) {
        transportFailure = error.code();
    }
    // A transport failure keeps its code as APIError::transport; other exceptions from the
    // transport pass through unchanged.
    if (transportFailure)
        throw APIError::transport(*transportFailure);
    // Any status outside 200 to 299, including redirects and 304, fails with that status.
    if (response.status < 200 || response.status > 299)
        throw APIError::http(response.status);
    co_return response.body;
}

} // namespace DataLayer

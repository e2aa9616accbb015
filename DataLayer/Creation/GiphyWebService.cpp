/*
 * Builds GET requests for the GIF service's trending and search endpoints, sends them through the
 * shared Http session, and maps the decoded JSON lists into template or sticker pages. trending
 * and search both go through makeRequest, which merges the fixed query items (key, rating, page
 * size) with the caller's items and percent-encodes them. They then go through fetch, which turns
 * transport failures and statuses outside 2xx into APIError before decoding. The two mappers are
 * free functions that read only the answer and the page number. They use morePastPage to set
 * hasMore from the pagination total when the answer has one, and their own fallback when it does
 * not.
 */
#include "DataLayer/Creation/GiphyWebService.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/APIRequest.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/SecureURL.h"
#include "Platform/BundleInfo.h"

namespace DataLayer {

namespace {

QString segment(GiphyWebService::Kind kind)
{
    // Any kind other than stickers maps to the "gifs" path segment.
    return kind == GiphyWebService::Kind::stickers ? QStringLiteral("stickers") : QStringLiteral("gifs");
}

QString offset(int page)
{
    // The page is widened to qint64 before multiplying, so a large page cannot overflow int. For
    // example, page 2 gives "50".
    return QString::number(qint64(page) * GiphyWebService::pageSize);
}

// (page + 1) × 25 below the total, when the answer gives one.
std::optional<bool> morePastPage(const GiphyListDTO& answer, int page)
{
    // None when either the pagination or its total is missing, so each mapper falls back to its
    // own rule.
    if (!answer.pagination || !answer.pagination->totalCount)
        return std::nullopt;
    // For example, with a total of 30, page 0 gives 25 < 30, so there is more. Page 1 gives 50 <
    // 30, so there is not.
    return (qint64(page) + 1) * GiphyWebService::pageSize < answer.pagination->totalCount->value;
}

} // namespace

GiphyWebService::GiphyWebService(QString apiKey, std::shared_ptr<Platform::Http> session, QUrl baseURL)
    : m_apiKey(std::move(apiKey)), m_session(std::move(session)), m_baseURL(std::move(baseURL))
{
}

QUrl GiphyWebService::baseURL(const QUrl& server)
{
    // Scheme, host and port survive while path, query and fragment go, so a server given with any
    // path still ends at "/v1/".
    QUrl url = server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(QStringLiteral("/v1/"));
    return url;
}

QUrl GiphyWebService::productionBaseURL()
{
    // A function-local static is computed on the first call and reused afterwards, so later bundle
    // values are not seen.
    static const QUrl url =
        baseURL(Platform::BundleInfo::main().gifServiceHost().value_or(QUrl(QStringLiteral("https://gif-service.invalid"))));
    return url;
}

QString GiphyWebService::productionAPIKey()
{
    return Platform::BundleInfo::main().text(Platform::BundleInfo::gifServiceAPIKeyKey).value_or(QString());
}

Platform::HttpRequest GiphyWebService::makeRequest(Kind kind, const QString& endpoint,
                                                   const QMap<QString, QString>& items) const
{
    // The fixed items go in first. QMap::insert replaces an existing key, so a caller's item with
    // the same name, such as "limit", overrides the fixed one.
    QMap<QString, QString> query{
        {QStringLiteral("api_key"), m_apiKey},
        {QStringLiteral("rating"), QStringLiteral("pg-13")},
        {QStringLiteral("limit"), QString::number(pageSize)},
    };
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        query.insert(it.key(), it.value());

    QString text;
    for (const auto& [name, value] : sortedByKey(query)) {
        if (!text.isEmpty())
            text += u'&';
        // Everything but the unreserved characters is escaped, so no value can add or split an item.
        text += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }

    QUrl url = m_baseURL;
    QString path = url.path();
    // A base without a trailing slash, such as "/v1", would otherwise give "/v1gifs/trending"
    // instead of "/v1/gifs/trending".
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + segment(kind) + u'/' + endpoint);
    // The text is already fully percent-encoded. StrictMode rejects bad escapes instead of
    // repairing them, which leaves the URL invalid for the check below.
    url.setQuery(text, QUrl::StrictMode);
    // A relative base, without a scheme or host, fails here before any network work.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw APIError::transport(Platform::TransportError::badURL);

    Platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.idleLimit = std::chrono::seconds(60);
    request.maximumBytes = maximumAnswerBytes;
    return request;
}

Support::Task<GiphyListDTO> GiphyWebService::trending(Kind kind, int page, Support::CancelToken token) const
{
    // Page 0 sends offset 0, and page n sends n × pageSize.
    auto request = makeRequest(kind, QStringLiteral("trending"), {{QStringLiteral("offset"), offset(page)}});
    co_return co_await fetch(std::move(request), std::move(token));
}

Support::Task<GiphyListDTO> GiphyWebService::search(Kind kind, QString query, int page,
                                                    Support::CancelToken token) const
{
    auto request = makeRequest(kind, QStringLiteral("search"),
                               {{QStringLiteral("q"), query}, {QStringLiteral("offset"), offset(page)}});
    co_return co_await fetch(std::move(request), std::move(token));
}

Support::Task<GiphyListDTO> GiphyWebService::fetch(Platform::HttpRequest request, Support::CancelToken token) const
{
    // Copying the shared pointer into the coroutine frame keeps the session alive across the
    // suspension without reading members afterwards.
    const auto session = m_session;
    Platform::HttpResponse response;
    try {
        response = co_await session->send(std::move(request), std::move(token));
    } catch (const Platform::TransportError& error) {
        // The error's detail may hold the URL, and with it the key: only the code goes on.
        throw APIError::transport(error.code());
    }
    // The status is checked first, so a body outside 2xx is never decoded.
    if (response.status < 200 || response.status > 299)
        throw APIError::http(response.status);
    co_return decodeJSON<GiphyListDTO>(response.body);
}

Domain::TemplatePage mapGIFTemplates(const GiphyListDTO& answer, int page)
{
    Domain::TemplatePage result;
    // Records whose original address does not pass secureURL are dropped entirely.
    for (const GiphyGIFDTO& gif : kept(answer.data)) {
        const auto picture = secureURL(gif.images.original.url);
        if (!picture)
            continue;
        // The title is the non-empty title, else the slug (even an empty one), else empty.
        QString title;
        if (gif.title && !gif.title->isEmpty())
            title = *gif.title;
        else if (gif.slug)
            title = *gif.slug;
        std::optional<QUrl> thumbnail;
        // The thumbnail falls back to the picture itself when fixedWidth is absent or its address
        // is rejected.
        if (gif.images.fixedWidth)
            thumbnail = secureURL(gif.images.fixedWidth->url);
        std::optional<Domain::PixelSize> size;
        const auto& original = gif.images.original;
        // A size is set only when both dimensions are known and at least 1. Otherwise it stays
        // none.
        if (original.width && original.height && original.width->value >= 1 && original.height->value >= 1)
            size = Domain::PixelSize{original.width->value, original.height->value};

        result.templates.append(Domain::Template{
            Domain::Template::Source::giphy(gif.id), title, *picture, thumbnail.value_or(*picture), size,
            /*isAnimated*/ true, /*useCount*/ 0, std::nullopt, {}, {}, /*isFavorite*/ false, std::nullopt,
            /*isAwaitingReview*/ false});
    }
    // Without a total, hasMore follows whether any template survived. A page whose records were
    // all dropped therefore ends paging.
    result.hasMore = morePastPage(answer, page).value_or(!result.templates.isEmpty());
    return result;
}

Domain::GiphyStickerPage mapGIFStickers(const GiphyListDTO& answer, int page)
{
    Domain::GiphyStickerPage result;
    const QList<GiphyGIFDTO> gifs = kept(answer.data);
    for (const GiphyGIFDTO& gif : gifs) {
        const auto image = strictURL(gif.images.original.url);
        if (!image)
            continue;
        std::optional<QUrl> preview;
        if (gif.images.fixedWidth)
            preview = strictURL(gif.images.fixedWidth->url);
        result.stickers.append(Domain::GiphySticker{gif.id, preview.value_or(*image), *image});
    }
    // The count is taken before the URL filter, so it reflects the raw page. For example, 25
    // records on page 0 with a total of 30 give true, and 20 records give false whatever the
    // total. With 25 records and no total, the result is true.
    result.hasMore = gifs.size() >= GiphyWebService::pageSize && morePastPage(answer, page).value_or(true);
    return result;
}

} // namespace DataLayer

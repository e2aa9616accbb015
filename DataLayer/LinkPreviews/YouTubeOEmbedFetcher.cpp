/*
 * Asks the video site's oEmbed endpoint for a recognised video's title and builds metadata whose
 * picture is the thumbnail address from YouTubeVideo, never one taken from the answer.
 */
#include "DataLayer/LinkPreviews/YouTubeOEmbedFetcher.h"

#include "Domain/Chat/YouTubeVideo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace DataLayer {

QUrl YouTubeOEmbedFetcher::defaultEndpoint()
{
    return QUrl(QStringLiteral("https://www.youtube.com/oembed"));
}

YouTubeOEmbedFetcher::YouTubeOEmbedFetcher(std::shared_ptr<Platform::Http> http, QUrl endpoint)
    : m_http(std::move(http)), m_endpoint(std::move(endpoint))
{
}

Support::Task<std::optional<FetchedLinkMetadata>> YouTubeOEmbedFetcher::fetch(QUrl url, Support::CancelToken token)
{
    const std::optional<Domain::YouTubeVideo> video = Domain::YouTubeVideo::fromUrl(url);
    if (!video)
        co_return std::nullopt;
    const auto http = m_http;
    Platform::HttpRequest request;
    request.url = m_endpoint;
    // The link goes fully escaped, "?" and "&" included, so that it stays one query value.
    request.url.setQuery(QStringLiteral("format=json&url=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(url.toString(QUrl::FullyEncoded))),
                         QUrl::StrictMode);
    // Setting the query in StrictMode leaves the address invalid on bad input, and an invalid
    // address gives none without a request.
    if (!request.url.isValid())
        co_return std::nullopt;
    request.headers = {{"Accept", "application/json"}};
    // Both the idle and total limits are 8 s, and an answer is capped at 256 * 1024 = 262144
    // bytes.
    request.idleLimit = timeLimit;
    request.totalLimit = timeLimit;
    request.maximumBytes = maximumAnswerBytes;
    const std::optional<Platform::HttpResponse> answered = co_await answerOrNone(http, request, token);
    if (!answered)
        co_return std::nullopt;
    const Platform::HttpResponse& response = *answered;
    if (response.status != 200)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !answer.isObject())
        co_return std::nullopt;
    const QJsonValue title = answer.object().value(QStringLiteral("title"));
    // A title of another JSON type, such as a number, rejects the whole answer. A missing or null
    // title gives metadata without one, which fetchLinkPreview still turns into a card because the
    // thumbnail is set.
    if (!title.isUndefined() && !title.isNull() && !title.isString())
        co_return std::nullopt;
    FetchedLinkMetadata metadata;
    if (title.isString())
        metadata.title = title.toString();
    metadata.siteName = QStringLiteral("YouTube");
    metadata.remoteImageURL = video->thumbnailURL();
    metadata.isVideo = true;
    co_return metadata;
}

} // namespace DataLayer

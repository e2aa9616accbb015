#pragma once

#include "DataLayer/LinkPreviews/LinkMetadataFetching.h"
#include "Platform/Http.h"

#include <memory>

namespace DataLayer {

// The title of a video of the video site, from the site's public oEmbed endpoint; the card's picture is the
// video's thumbnail. Any other link gives none without a request.
class YouTubeOEmbedFetcher final : public LinkMetadataFetching {
public:
    static constexpr std::chrono::seconds timeLimit{8};
    static constexpr qint64 maximumAnswerBytes = 256 * 1024;

    // The site's oEmbed endpoint.
    static QUrl defaultEndpoint();

    explicit YouTubeOEmbedFetcher(std::shared_ptr<Platform::Http> http, QUrl endpoint = defaultEndpoint());

    // None for a failed exchange, a status other than 200, or an answer that is not a JSON object whose "title"
    // (when present) is a text.
    Support::Task<std::optional<FetchedLinkMetadata>> fetch(QUrl url, Support::CancelToken token = {}) override;

private:
    std::shared_ptr<Platform::Http> m_http;
    QUrl m_endpoint;
};

} // namespace DataLayer

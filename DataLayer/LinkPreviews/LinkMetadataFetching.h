#pragma once

#include "Platform/Http.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace DataLayer {

// What a fetcher found out about a link.
struct FetchedLinkMetadata {
    // As the source gives it; tidied by the repository.
    std::optional<QString> title;
    // Only the video site's fetcher knows it.
    std::optional<QString> siteName;
    // The page's preview picture as encoded bytes, for the disk cache to store.
    std::optional<QByteArray> imageData;
    // A picture shown from the network as it is.
    std::optional<QUrl> remoteImageURL;
    bool isVideo = false;

    bool operator==(const FetchedLinkMetadata&) const = default;
};

// Finds a link's title, picture and video mark. Never fails: nothing found is none. A cancelled token ends the
// fetch with none as soon as it can.
class LinkMetadataFetching {
public:
    virtual ~LinkMetadataFetching() = default;
    virtual Support::Task<std::optional<FetchedLinkMetadata>> fetch(QUrl url, Support::CancelToken token = {}) = 0;
};

// The answer of an exchange, or none for any failure or cancellation: fetchers report nothing.
Support::Task<std::optional<Platform::HttpResponse>> answerOrNone(std::shared_ptr<Platform::Http> http,
                                                                  Platform::HttpRequest request, Support::CancelToken token);

using LinkMetadataOperation = std::function<Support::Task<std::optional<FetchedLinkMetadata>>(Support::CancelToken)>;

// The operation's answer when it comes within `limit`, else none at the limit, when the operation is cancelled
// and its late answer dropped. The operation runs on its own: cancelling the caller does not stop it.
Support::Task<std::optional<FetchedLinkMetadata>> runWithin(Support::Duration limit, LinkMetadataOperation operation,
                                                            std::shared_ptr<Support::Sleeper> sleeper);

} // namespace DataLayer

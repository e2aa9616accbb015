#pragma once

#include "DataLayer/LinkPreviews/LinkMetadataFetching.h"
#include "DataLayer/LinkPreviews/LinkPreviewDiskCache.h"
#include "Domain/Chat/LinkPreview.h"
#include "Platform/Http.h"
#include "Support/Async/Clock.h"
#include "Support/Async/SharedTask.h"

#include <QHash>
#include <QSet>
#include <chrono>
#include <memory>

namespace DataLayer {

// Link cards for chat messages. Each link is loaded at most once per repository: from the disk cache when it has
// a fresh entry, else fetched within an overall time limit (the video site's oEmbed first for its videos, the
// page itself otherwise or when that gives nothing). Callers asking for one link at once share one load, which
// runs to its end even when they stop waiting. A link that gave nothing stays without a card for this object's
// life. Main thread only.
class LinkPreviewRepositoryImpl final : public Domain::LinkPreviewRepository {
public:
    static constexpr qsizetype memoryLimit = 400;
    static constexpr double diskLifetimeSeconds = 1209600; // 14 days
    static constexpr int pictureMaxPixelSize = 720;
    static constexpr std::chrono::seconds defaultLimit{12};
    static constexpr std::chrono::seconds defaultPageTimeout{10};

    // The production graph: the page and oEmbed fetchers on `http`, the disk cache in `directory` (none keeps
    // nothing on disk), a 12 s limit and a 10 s page timeout.
    LinkPreviewRepositoryImpl(std::optional<QString> directory, std::shared_ptr<Platform::Http> http,
                              std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper);
    // With the fetchers and limit given.
    LinkPreviewRepositoryImpl(std::optional<QString> directory, std::shared_ptr<LinkMetadataFetching> web,
                              std::shared_ptr<LinkMetadataFetching> youTube, std::shared_ptr<Support::Clock> clock,
                              std::shared_ptr<Support::Sleeper> sleeper, Support::Duration limit);

    // Memory only: no disk, no network.
    std::optional<Domain::LinkPreview> cachedPreview(const QUrl& url) const override;
    Support::Task<std::optional<Domain::LinkPreview>> preview(QUrl url) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

struct LinkPreviewRepositoryImpl::State {
    QHash<QString, Domain::LinkPreview> memory;
    QSet<QString> failed;
    QHash<QString, Support::SharedTask<std::optional<Domain::LinkPreview>>> inFlight;
    std::optional<LinkPreviewDiskCache> disk;
    std::shared_ptr<LinkMetadataFetching> web;
    std::shared_ptr<LinkMetadataFetching> youTube;
    std::shared_ptr<Support::Clock> clock;
    std::shared_ptr<Support::Sleeper> sleeper;
    Support::Duration limit{0};
};

} // namespace DataLayer

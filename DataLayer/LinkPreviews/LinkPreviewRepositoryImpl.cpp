/*
 * Turns a link into a chat card and keeps the result in the shared State. preview() answers from
 * the memory map or the failed set, else joins or starts one SharedTask per key held in inFlight.
 * loadLinkPreview tries the disk entry, then fetchLinkPreview, and finally files the key into
 * memory or failed. fetchLinkPreview runs the oEmbed-then-page fetch under the time limit, stores
 * pushed picture bytes through the disk cache on the thread pool, builds the card and saves it to
 * disk. Loads hold State through their own shared_ptr, so it outlives the repository while a load
 * runs.
 */
#include "DataLayer/LinkPreviews/LinkPreviewRepositoryImpl.h"

#include "DataLayer/LinkPreviews/LinkPresentationFetcher.h"
#include "DataLayer/LinkPreviews/YouTubeOEmbedFetcher.h"
#include "Domain/Chat/LinkPreviewLink.h"
#include "Domain/Chat/YouTubeVideo.h"
#include "Support/Async/InPool.h"

namespace DataLayer {

namespace {

using State = LinkPreviewRepositoryImpl::State;

Support::Task<std::optional<FetchedLinkMetadata>> fetchLinkMetadata(std::shared_ptr<LinkMetadataFetching> web,
                                                                    std::shared_ptr<LinkMetadataFetching> youTube,
                                                                    QUrl url, bool isVideoLink, Support::CancelToken token)
{
    // Only links YouTubeVideo recognises try oEmbed first; when that yields none, the page fetch
    // below still runs, under the same cancel token.
    if (isVideoLink) {
        std::optional<FetchedLinkMetadata> video = co_await youTube->fetch(url, token);
        if (video)
            co_return video;
    }
    co_return co_await web->fetch(url, token);
}

Support::Task<std::optional<Domain::LinkPreview>> fetchLinkPreview(std::shared_ptr<State> state, QUrl url, QString key)
{
    const bool isVideoLink = Domain::YouTubeVideo::fromUrl(url).has_value();
    // Copied out so the operation below holds its own fetcher pointers rather than the whole
    // State.
    const auto web = state->web;
    const auto youTube = state->youTube;
    LinkMetadataOperation operation = [web, youTube, url, isVideoLink](Support::CancelToken token) {
        return fetchLinkMetadata(web, youTube, url, isVideoLink, token);
    };
    // None here, whether from the fetchers or the limit, means no card; loadLinkPreview then
    // records the key as failed.
    const std::optional<FetchedLinkMetadata> metadata = co_await runWithin(state->limit, std::move(operation), state->sleeper);
    if (!metadata)
        co_return std::nullopt;

    std::optional<QString> title;
    if (metadata->title) {
        // simplified() trims the ends and folds inner whitespace runs into one space: "  Cats\n
        // and dogs " becomes "Cats and dogs". A title of only whitespace becomes empty and counts
        // as no title.
        const QString tidy = metadata->title->simplified();
        if (!tidy.isEmpty())
            title = tidy;
    }
    // A remote picture address wins; fetched bytes are written only when there is none and a disk
    // cache exists to hold them.
    std::optional<QUrl> picture = metadata->remoteImageURL;
    if (!picture && metadata->imageData && state->disk) {
        // The cache and bytes are copied by value into the pool job, so it reads nothing from
        // State on another thread.
        const LinkPreviewDiskCache disk = *state->disk;
        const QByteArray bytes = *metadata->imageData;
        auto store = Support::inPool([disk, bytes, key] {
            return disk.storeImage(bytes, key, LinkPreviewRepositoryImpl::pictureMaxPixelSize);
        });
        picture = co_await std::move(store);
    }
    // A card needs a title or a picture; a site name alone makes none.
    if (!title && !picture)
        co_return std::nullopt;

    Domain::LinkPreview preview;
    preview.url = url;
    preview.title = title;
    preview.siteName = metadata->siteName ? *metadata->siteName : Domain::LinkPreviewLink::siteName(url);
    preview.imageURL = picture;
    preview.isVideo = metadata->isVideo;
    if (state->disk)
        state->disk->save(preview, key, state->clock->now());
    co_return preview;
}

Support::Task<std::optional<Domain::LinkPreview>> loadLinkPreview(std::shared_ptr<State> state, QUrl url, QString key)
{
    std::optional<Domain::LinkPreview> found;
    if (state->disk)
        found = state->disk->preview(key, state->clock->now());
    if (!found)
        found = co_await fetchLinkPreview(state, url, key);
    // This removal and the insert below run with no suspension between them, so a later caller
    // finds the key in memory or failed, never in neither.
    state->inFlight.remove(key);
    if (!found) {
        state->failed.insert(key);
    } else {
        // With 400 entries held, the next successful load empties the map and leaves only its own
        // entry.
        if (state->memory.size() >= LinkPreviewRepositoryImpl::memoryLimit)
            state->memory.clear(); // no use order is kept: the cheapest bound
        state->memory.insert(key, *found);
    }
    co_return found;
}

} // namespace

LinkPreviewRepositoryImpl::LinkPreviewRepositoryImpl(std::optional<QString> directory, std::shared_ptr<Platform::Http> http,
                                                     std::shared_ptr<Support::Clock> clock,
                                                     std::shared_ptr<Support::Sleeper> sleeper)
    : LinkPreviewRepositoryImpl(std::move(directory), std::make_shared<LinkPresentationFetcher>(http, clock, defaultPageTimeout),
                                std::make_shared<YouTubeOEmbedFetcher>(http), clock, sleeper, defaultLimit)
{
}

LinkPreviewRepositoryImpl::LinkPreviewRepositoryImpl(std::optional<QString> directory,
                                                     std::shared_ptr<LinkMetadataFetching> web,
                                                     std::shared_ptr<LinkMetadataFetching> youTube,
                                                     std::shared_ptr<Support::Clock> clock,
                                                     std::shared_ptr<Support::Sleeper> sleeper, Support::Duration limit)
    : m_state(std::make_shared<State>())
{
    // Without a directory, disk stays empty and every disk read, picture store and save is
    // skipped.
    if (directory)
        m_state->disk.emplace(*directory, diskLifetimeSeconds);
    m_state->web = std::move(web);
    m_state->youTube = std::move(youTube);
    m_state->clock = std::move(clock);
    m_state->sleeper = std::move(sleeper);
    m_state->limit = limit;
}

std::optional<Domain::LinkPreview> LinkPreviewRepositoryImpl::cachedPreview(const QUrl& url) const
{
    const auto found = m_state->memory.constFind(LinkPreviewDiskCache::cacheKey(url));
    if (found == m_state->memory.constEnd())
        return std::nullopt;
    return *found;
}

Support::Task<std::optional<Domain::LinkPreview>> LinkPreviewRepositoryImpl::preview(QUrl url)
{
    const auto state = m_state;
    const QString key = LinkPreviewDiskCache::cacheKey(url);
    if (state->memory.contains(key) || state->failed.contains(key)) {
        std::optional<Domain::LinkPreview> known;
        if (state->memory.contains(key))
            known = state->memory.value(key);
        co_return known;
    }
    // Concurrent callers for one key await the same SharedTask, so the disk read and fetch run
    // once for all of them.
    auto found = state->inFlight.constFind(key);
    Support::SharedTask<std::optional<Domain::LinkPreview>> load;
    if (found != state->inFlight.constEnd()) {
        load = *found;
    } else {
        load = Support::SharedTask<std::optional<Domain::LinkPreview>>(loadLinkPreview(state, url, key));
        // A load that finished at once has already filled the caches.
        if (!load.isDone())
            state->inFlight.insert(key, load);
    }
    std::optional<Domain::LinkPreview> result = co_await load;
    co_return result;
}

} // namespace DataLayer

/*
 * Searches the GIF service's stickers and grows the result grid page by page. setQuery starts a
 * delayed search; retry and onAppear start one at once. search cancels the running one, shows
 * loading, raises m_generation and hands over to searchFirstPage, which waits, fetches page 0 and
 * sets the grid to ready, empty or failed. When a cell near the end appears, loadMore fetches the
 * next page and appends only unseen stickers, and only if the query and generation still match.
 * m_alive and the two cancel sources let suspended jobs stop once the view model is destroyed.
 */
#include "Presentation/Creation/GiphyStickerSearchViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"

#include <QSet>
#include <QVariantMap>

namespace Presentation {

using Domain::GiphySticker;
using Domain::GiphyStickerPage;
using Support::Observation::assign;
using StickerGrid = LoadState<QList<GiphySticker>>;

GiphyStickerSearchViewModel::GiphyStickerSearchViewModel(std::shared_ptr<Domain::EditorUseCases> editor,
                                                         Support::Duration searchDelay,
                                                         std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_editor(std::move(editor)), m_searchDelay(searchDelay), m_sleeper(std::move(sleeper))
{
}

GiphyStickerSearchViewModel::~GiphyStickerSearchViewModel()
{
    *m_alive = false;
    m_searchCancel.cancel();
    m_lifetime.cancel();
}

void GiphyStickerSearchViewModel::setQuery(const QString& query)
{
    // assign reports whether the value changed, so setting the same text starts no search.
    if (assign(this, m_query, query, &GiphyStickerSearchViewModel::queryChanged))
        Support::spawn(search(true));
}

void GiphyStickerSearchViewModel::setState(StickerGrid state)
{
    assign(this, m_state, std::move(state), &GiphyStickerSearchViewModel::stateChanged);
}

void GiphyStickerSearchViewModel::setIsLoadingMore(bool value)
{
    assign(this, m_isLoadingMore, value, &GiphyStickerSearchViewModel::isLoadingMoreChanged);
}

// Everything before the first suspension runs at the call: the running search is cancelled and the grid shows
// `loading` at once, before any delay has passed.
Support::Task<void> GiphyStickerSearchViewModel::search(bool debounced)
{
    // Cancelling first ends the earlier search's wait or fetch before a new source replaces it.
    m_searchCancel.cancel();
    m_searchCancel = Support::CancelSource();
    const Support::CancelToken cancel = m_searchCancel.token();
    setState(StickerGrid::loading());
    const QString query = m_query;
    const Support::Duration delay = debounced ? m_searchDelay : Support::Duration::zero();
    // Each search gets a new generation, so pages asked for an older grid are dropped in loadMore.
    const quint64 generation = ++m_generation;
    m_isSearching = true;
    co_await searchFirstPage(delay, query, generation, cancel);
}

Support::Task<void> GiphyStickerSearchViewModel::searchFirstPage(Support::Duration delay, QString query,
                                                                 quint64 generation, Support::CancelToken cancel)
{
    const auto alive = m_alive;
    const auto editor = m_editor;
    if (delay > Support::Duration::zero()) {
        const auto sleeper = m_sleeper;
        try {
            co_await sleeper->sleep(delay, cancel);
        } catch (const Support::CancellationError&) {
            // Superseded while waiting: checked below.
        }
        // A superseded search returns here without touching state or isSearching; the newer search
        // owns them.
        if (!*alive || cancel.isCancelled())
            co_return;
    }

    std::optional<GiphyStickerPage> page;
    bool cancelledByService = false;
    try {
        page = co_await editor->giphyStickers(query, 0, cancel);
    } catch (const Support::CancellationError&) {
        cancelledByService = true;
    } catch (...) {
        // Shown as the failed state; the error itself is never shown.
    }
    if (!*alive || cancel.isCancelled() || cancelledByService)
        co_return;
    if (page) {
        m_page = 0;
        m_hasMore = page->hasMore;
        // A first page without stickers shows the empty state rather than an empty ready grid.
        setState(page->stickers.isEmpty() ? StickerGrid::empty() : StickerGrid::ready(page->stickers));
    } else {
        setState(StickerGrid::failed());
    }
    // Only the latest search clears the flag.
    if (generation == m_generation)
        m_isSearching = false;
}

Support::Task<void> GiphyStickerSearchViewModel::onAppear()
{
    // For example, on the first appearance the state is loading and no search is running, so a
    // search starts at once. If setQuery has already started one, isSearching is true and nothing
    // happens.
    if (m_state.kind() != LoadKind::loading || m_isSearching)
        co_return;
    co_await search(false);
}

void GiphyStickerSearchViewModel::retry()
{
    Support::spawn(search(false));
}

void GiphyStickerSearchViewModel::appeared(const GiphySticker& sticker)
{
    if (!m_hasMore || m_isLoadingMore || !m_state.isReady())
        return;
    const QList<GiphySticker>& grid = *m_state.value();
    const qsizetype index = grid.indexOf(sticker);
    // For example, with 30 stickers and prefetchDistance 6, indices 24 to 29 ask for more, while
    // index 23 returns because 23 < 30 - 6.
    if (index < 0 || index < grid.size() - prefetchDistance)
        return;
    setIsLoadingMore(true);
    // The query, next page number and generation are taken now, so the answer can be checked
    // against the grid when it arrives.
    Support::spawn(loadMore(m_query, m_page + 1, m_generation));
}

Support::Task<void> GiphyStickerSearchViewModel::loadMore(QString query, int page, quint64 generation)
{
    const auto alive = m_alive;
    const auto editor = m_editor;
    // Only destruction cancels a next page; a new search does not.
    const Support::CancelToken cancel = m_lifetime.token();
    std::optional<GiphyStickerPage> next;
    try {
        next = co_await editor->giphyStickers(query, page, cancel);
    } catch (...) {
        // The same page is asked for again on the next qualifying appearance.
    }
    if (!*alive)
        co_return;
    // A page for a query or a grid the user has left is dropped.
    if (next && m_query == query && m_state.isReady() && generation == m_generation) {
        m_page = page;
        m_hasMore = next->hasMore;
        QList<GiphySticker> grid = *m_state.value();
        // Stickers already in the grid are skipped by id, so one repeated on the next page appears
        // only once.
        QSet<QString> shown;
        shown.reserve(grid.size());
        for (const GiphySticker& sticker : grid)
            shown.insert(sticker.id);
        for (const GiphySticker& arriving : next->stickers) {
            if (!shown.contains(arriving.id))
                grid.append(arriving);
        }
        setState(StickerGrid::ready(std::move(grid)));
    }
    // Cleared even when the page was dropped or failed, so the next qualifying appearance can ask
    // again.
    setIsLoadingMore(false);
}

void GiphyStickerSearchViewModel::appear()
{
    Support::spawn(onAppear());
}

void GiphyStickerSearchViewModel::appearedAt(int index)
{
    // An index outside the grid, or any index while the grid is not ready, is ignored.
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        appeared(m_state.value()->at(index));
}

QVariantList GiphyStickerSearchViewModel::stickersForView() const
{
    QVariantList result;
    // Outside the ready state the view gets an empty list.
    if (m_state.isReady()) {
        for (const GiphySticker& sticker : *m_state.value())
            result.append(QVariantMap{{"id", sticker.id},
                                      {"previewURL", sticker.previewURL},
                                      {"imageURL", sticker.imageURL}});
    }
    return result;
}

} // namespace Presentation

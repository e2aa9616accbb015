/*
 * Drives a multi-tab meme feed screen. Each tab's FeedList sits in m_lists: loadFirstPage replaces
 * it, reached pages it forward with retries, and checkForNew counts newer memes and refreshes the
 * shown ones in place. Views see list(), which puts the user's own posts on top and applies the
 * shared meme edits. refreshRows copies that into m_memes whenever the tab, the lists, the edits
 * or the posts change. Per-tab generation counters let the newest first load win, and m_alive
 * keeps coroutines that resume after destruction from touching the object.
 */
#include "Presentation/Feed/FeedScreenViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QDateTime>
#include <QSet>

namespace Presentation {

using Domain::FeaturedDigest;
using Domain::FeedMeme;
using Support::Observation::assign;

namespace {

using FeedMemes = QList<FeedMeme>;

bool feedListShowsMemes(const FeedList& list)
{
    return !list.memes().isEmpty();
}

// Waits for a question whose answer the caller no longer wants, dropping how it ended.
template<typename T>
Support::Task<void> feedScreenDrop(Support::Task<T> task)
{
    // Every ending, cancellation included, is swallowed, so a side question dropped after a
    // failure cannot replace the failure being rethrown.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

FeedScreenViewModel::FeedScreenViewModel(std::shared_ptr<Domain::FeedUseCases> feed,
                                         std::shared_ptr<Domain::FeaturedUseCases> featured,
                                         std::shared_ptr<MemeActions> actions, std::shared_ptr<PostedMemes> posts,
                                         Support::Duration retryDelay, std::shared_ptr<const Support::Clock> clock,
                                         std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_featuredFeed(std::move(featured)), m_actions(std::move(actions)),
      m_posts(std::move(posts)), m_retryDelay(retryDelay), m_clock(std::move(clock)), m_sleeper(std::move(sleeper))
{
    // listChanged fires whenever tabChanged or listsChanged does, so a tab switch and a list write
    // both lead to the same refresh.
    Support::Observation::derive(this, {&FeedScreenViewModel::tabChanged, &FeedScreenViewModel::listsChanged},
                                 &FeedScreenViewModel::listChanged);
    const MemeEdits* edits = m_actions->edits().get();
    connect(edits, &MemeEdits::changed, this, &FeedScreenViewModel::listChanged);
    if (m_posts)
        connect(m_posts.get(), &PostedMemes::memesChanged, this, &FeedScreenViewModel::listChanged);
    // Connected last, so every source of listChanged (tab, lists, edits, posts) rebuilds the rows.
    connect(this, &FeedScreenViewModel::listChanged, this, &FeedScreenViewModel::refreshRows);
}

FeedScreenViewModel::~FeedScreenViewModel()
{
    *m_alive = false;
    // Cancelling wakes the watch loop and any next-page retry sleep. Those coroutines then read
    // the alive flag, set false just above, and return without touching this object.
    m_watchCancel.cancel();
    for (Support::CancelSource& paging : m_paging)
        paging.cancel();
}

// MARK: - State

void FeedScreenViewModel::setTab(FeedTab tab)
{
    assign(this, m_tab, tab, &FeedScreenViewModel::tabChanged);
}

void FeedScreenViewModel::setEntry(FeedTab tab, const FeedList& list)
{
    const auto entry = m_lists.constFind(tab);
    // Writing a list equal to the stored one emits nothing, so repeated identical writes cause no
    // row refresh.
    if (entry != m_lists.cend() && *entry == list)
        return;
    m_lists.insert(tab, list);
    Q_EMIT listsChanged();
}

void FeedScreenViewModel::removeEntry(FeedTab tab)
{
    if (m_lists.remove(tab) > 0)
        Q_EMIT listsChanged();
}

void FeedScreenViewModel::setFeatured(const FeaturedStatus& featured)
{
    assign(this, m_featured, featured, &FeedScreenViewModel::featuredChanged);
}

FeedList FeedScreenViewModel::list() const
{
    // A tab that was never loaded shows a default FeedList, whose state is loading.
    FeedList shown = m_lists.value(m_tab, FeedList());
    const MemeEdits& edits = *m_actions->edits();
    if (shown.state.isReady()) {
        // Own posts are pinned before the edits apply, so the edits reach the pinned posts as
        // well.
        const FeedMemes pinned = m_posts ? m_posts->onTop(*shown.state.value(), m_tab) : *shown.state.value();
        shown.state = LoadState<FeedMemes>::ready(edits.apply(pinned));
        return shown;
    }
    // A tab that is not ready (loading, empty or failed) still becomes ready when it has own
    // posts, and then shows only those.
    if (m_posts) {
        const FeedMemes pinned = m_posts->onTop({}, m_tab);
        if (!pinned.isEmpty())
            shown.state = LoadState<FeedMemes>::ready(edits.apply(pinned));
    }
    return shown;
}

void FeedScreenViewModel::refreshRows()
{
    m_memes.setMemes(list().memes());
}

// MARK: - First pages

Support::Task<FeedScreenViewModel::Page> FeedScreenViewModel::fetchFirstPage(FeedTab tab,
                                                                             std::shared_ptr<FeaturedFirst> featured)
{
    // Tabs with a feed kind ask for page 0. The featured tab has no kind and reads drops instead.
    if (const std::optional<Domain::FeedKind> kind = feedKind(tab)) {
        const Domain::FeedPage page = co_await m_feed->page(*kind, 0);
        co_return Page{page.memes, page.hasMore};
    }
    auto featuredFeed = m_featuredFeed;
    // Both side questions are created before the first drop is awaited and are awaited on every
    // path after it, including the failure path.
    Support::Task<std::optional<Support::Date>> nextDrop = featuredFeed->nextDropDate();
    Support::Task<std::optional<bool>> notifies = featuredFeed->notificationsEnabled();
    std::exception_ptr failure;
    try {
        featured->drop = co_await featuredFeed->firstDrop();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The two side questions cannot be called back; their answers are dropped.
        co_await feedScreenDrop(std::move(nextDrop));
        co_await feedScreenDrop(std::move(notifies));
        std::rethrow_exception(failure);
    }
    featured->nextDrop = co_await std::move(nextDrop);
    featured->notifies = co_await std::move(notifies);
    Page page;
    // A drop sets hasMore so the tab can page back to older drops. With no drop, the page keeps
    // its default values.
    if (featured->drop) {
        page.memes = featured->drop->memes;
        page.hasMore = true;
    }
    co_return page;
}

Support::Task<void> FeedScreenViewModel::loadFirstPage(FeedTab tab)
{
    // The entry as it was, kept so a cancelled load can put it back or remove a fresh entry.
    const std::optional<FeedList> before =
        m_lists.contains(tab) ? std::optional<FeedList>(m_lists.value(tab)) : std::nullopt;
    FeedList shown = before.value_or(FeedList());
    // A list that shows memes keeps showing them while it reloads.
    if (!feedListShowsMemes(shown))
        shown.state = LoadState<FeedMemes>::loading();
    setEntry(tab, shown);
    // Each load bumps the tab's generation, and any answer whose generation no longer matches is
    // dropped below. For example, two quick refreshes take 1 and then 2; the first answer to
    // arrive, carrying generation 1, changes nothing.
    const quint64 generation = ++m_generations[tab];
    // A next page still being retried belongs to the list this load replaces.
    if (m_paging.contains(tab))
        m_paging[tab].cancel();

    const auto alive = m_alive;
    auto featured = std::make_shared<FeaturedFirst>();
    std::optional<Page> page;
    bool cancelled = false;
    try {
        page = co_await fetchFirstPage(tab, featured);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // Shown as the failed state below when nothing showed; the error itself never is.
    }
    // A newer load of this tab decides what it shows.
    if (!*alive || generation != m_generations.value(tab))
        co_return;
    if (cancelled) {
        // Back to what the tab showed before, so that a cancelled first load leaves no spinner behind.
        if (before)
            setEntry(tab, *before);
        else
            removeEntry(tab);
        co_return;
    }
    if (!page) {
        // Reads the current entry, falling back to the one set above. Memes already shown stay,
        // and only a list with none turns failed.
        FeedList failed = m_lists.value(tab, shown);
        if (!feedListShowsMemes(failed))
            failed.state = LoadState<FeedMemes>::failed();
        setEntry(tab, failed);
        co_return;
    }
    // Only a successful load records the time that select uses to judge staleness.
    m_loadedAt.insert(tab, m_clock->now());
    if (tab == FeedTab::featured) {
        FeaturedStatus status = m_featured;
        status.lastDrop = featured->drop;
        status.nextDrop = featured->nextDrop;
        status.notifies = featured->notifies;
        setFeatured(status);
    }
    // Hands the page's memes to the shared edits, which list() later applies over the stored rows.
    m_actions->edits()->loaded(page->memes);
    FeedList loaded;
    loaded.state = page->memes.isEmpty() ? LoadState<FeedMemes>::empty() : LoadState<FeedMemes>::ready(page->memes);
    // Page 0 was just read, so the next page to ask for is 1. A fresh FeedList also resets
    // newCount and loadMoreFailed to their defaults.
    loaded.nextPage = 1;
    loaded.hasMore = page->hasMore;
    setEntry(tab, loaded);
}

Support::Task<void> FeedScreenViewModel::onAppear()
{
    // Any entry, even a loading or failed one, means the tab was already started, so appearing
    // again does not reload it.
    if (m_lists.contains(m_tab))
        co_return;
    co_await loadFirstPage(m_tab);
}

Support::Task<void> FeedScreenViewModel::select(FeedTab tab)
{
    setTab(tab);
    bool newWaiting = false;
    if (tab == FeedTab::featured) {
        // Opening featured clears its unseen count, but a nonzero count first makes this call
        // reload the tab.
        newWaiting = m_featured.unseen > 0;
        FeaturedStatus status = m_featured;
        status.unseen = 0;
        setFeatured(status);
    } else {
        newWaiting = m_lists.contains(tab) && m_lists.value(tab).newCount > 0;
    }
    const auto loadedAt = m_loadedAt.constFind(tab);
    // A tab with no load time (never loaded, or only failed loads) is stale. Otherwise it is stale
    // once more than staleAfter has passed since its last load.
    const bool stale = loadedAt == m_loadedAt.cend()
                       || m_clock->now().secondsSinceReferenceDate - loadedAt->secondsSinceReferenceDate > staleAfter;
    // Reloads unless the tab has an entry, nothing new is waiting and the tab is fresh.
    if (m_lists.contains(tab) && !newWaiting && !stale)
        co_return;
    co_await loadFirstPage(tab);
}

Support::Task<void> FeedScreenViewModel::refresh()
{
    co_await loadFirstPage(m_tab);
}

// MARK: - Next pages

Support::Task<FeedScreenViewModel::Page>
FeedScreenViewModel::fetchNextPage(FeedTab tab, qint64 number,
                                   std::shared_ptr<std::optional<FeaturedDigest>> olderDrop)
{
    if (const std::optional<Domain::FeedKind> kind = feedKind(tab)) {
        const Domain::FeedPage page = co_await m_feed->page(*kind, number);
        co_return Page{page.memes, page.hasMore};
    }
    // Featured pages go back from the last drop loaded. Having no drop, or no drop after it,
    // yields an empty Page.
    if (!m_featured.lastDrop)
        co_return Page{};
    const FeaturedDigest after = *m_featured.lastDrop;
    const std::optional<FeaturedDigest> drop = co_await m_featuredFeed->dropAfter(after);
    if (!drop)
        co_return Page{};
    *olderDrop = drop;
    co_return Page{drop->memes, true};
}

Support::Task<void> FeedScreenViewModel::reached(FeedMeme meme)
{
    // The tab is read once, so a tab switch during the awaits does not redirect this load.
    const FeedTab tab = m_tab;
    if (!m_lists.contains(tab))
        co_return;
    const FeedList asked = m_lists.value(tab);
    // Only one page load runs at a time, and none runs after a failure until retryNextPage clears
    // the mark.
    if (!asked.hasMore || asked.isLoadingMore || asked.loadMoreFailed)
        co_return;
    const FeedMemes shown = asked.memes();
    // Positions count within the stored list, without own posts. The check below lets only the
    // last three ask for a page: with 10 memes, only indexes 7, 8 and 9.
    qsizetype position = -1;
    for (qsizetype index = 0; index < shown.size() && position < 0; ++index) {
        if (shown[index].id == meme.id)
            position = index;
    }
    // Pinned own posts are not part of the server list and never ask for a page.
    if (position < 0 || position < shown.size() - 3)
        co_return;

    FeedList loading = asked;
    loading.isLoadingMore = true;
    setEntry(tab, loading);
    // The generation is noted, not bumped, so a first load started meanwhile makes this answer
    // stale.
    const quint64 generation = m_generations.value(tab);
    // Counts page loads per tab, so after a reload only the newest page load clears the spinner.
    const quint64 pageLoad = ++m_pageLoads[tab];
    Support::CancelSource paging;
    // Stored per tab, where loadFirstPage and the destructor cancel it.
    m_paging.insert(tab, paging);

    const auto alive = m_alive;
    auto olderDrop = std::make_shared<std::optional<FeaturedDigest>>();
    std::optional<Page> page;
    // Up to nextPageAttempts tries, sleeping m_retryDelay between them. An error on the last try,
    // or a cancellation, ends the loop with no page.
    for (int attempt = 1; attempt <= nextPageAttempts && !page; ++attempt) {
        try {
            page = co_await fetchNextPage(tab, asked.nextPage, olderDrop);
        } catch (...) {
            // Tried again below; after the last attempt the list is marked failed.
        }
        if (!*alive)
            co_return;
        // No sleep follows a success, the last attempt or a cancellation.
        if (page || attempt == nextPageAttempts || paging.isCancelled())
            break;
        try {
            co_await m_sleeper->sleep(m_retryDelay, paging.token());
        } catch (const Support::CancellationError&) {
            // Ends the retries; not a failure.
        }
        if (!*alive)
            co_return;
        if (paging.isCancelled())
            break;
    }

    if (generation != m_generations.value(tab)) {
        // A reload replaced the list this page was asked for: the answer is dropped, the spinner is not.
        if (pageLoad == m_pageLoads.value(tab) && m_lists.contains(tab)) {
            // Only the spinner flag changes; the reloaded list keeps its memes and paging state.
            FeedList current = m_lists.value(tab);
            current.isLoadingMore = false;
            setEntry(tab, current);
        }
        co_return;
    }
    FeedList next = asked;
    next.isLoadingMore = false;
    if (!page) {
        // A cancelled load leaves no failure mark, so scrolling can ask again. A real failure
        // stops paging until retryNextPage.
        next.loadMoreFailed = !paging.isCancelled();
        setEntry(tab, next);
        co_return;
    }
    if (*olderDrop) {
        FeaturedStatus status = m_featured;
        status.lastDrop = *olderDrop;
        setFeatured(status);
    }
    m_actions->edits()->loaded(page->memes);
    // Deduplicates against the memes shown when the page was asked for. For example, shown [a, b,
    // c] and page [c, d] add only d.
    QSet<QString> shownIds;
    for (const FeedMeme& row : shown)
        shownIds.insert(row.id);
    FeedMemes fresh;
    for (const FeedMeme& row : page->memes) {
        if (!shownIds.contains(row.id))
            fresh.append(row);
    }
    next.state = LoadState<FeedMemes>::ready(shown + fresh);
    next.nextPage = asked.nextPage + 1;
    // A page that adds nothing ends paging even when the server reports more, so a server
    // repeating memes does not keep paging.
    next.hasMore = page->hasMore && !fresh.isEmpty();
    next.loadMoreFailed = false;
    setEntry(tab, next);
}

Support::Task<void> FeedScreenViewModel::retryNextPage()
{
    if (!m_lists.contains(m_tab))
        co_return;
    FeedList cleared = m_lists.value(m_tab);
    cleared.loadMoreFailed = false;
    setEntry(m_tab, cleared);
    const FeedMemes shown = cleared.memes();
    if (shown.isEmpty())
        co_return;
    // Retries by acting as if the last row was reached, and the last row always passes the
    // last-three check.
    const FeedMeme last = shown.last();
    co_await reached(last);
}

// MARK: - New memes

Support::Task<void> FeedScreenViewModel::checkForNew()
{
    const FeedTab tab = m_tab;
    // The featured tab returns at once, so its unseen count is not refreshed from here either.
    if (tab == FeedTab::featured)
        co_return;
    const auto alive = m_alive;
    const qint64 unseen = co_await m_featuredFeed->unseenCount();
    if (!*alive)
        co_return;
    FeaturedStatus status = m_featured;
    status.unseen = unseen;
    setFeatured(status);

    const FeedMemes shown = m_lists.value(tab).memes();
    if (shown.isEmpty())
        co_return;
    // The first meme is the newest shown, as lists keep server order.
    const std::optional<FeedMeme> newestShown = shown.first();
    const std::optional<Domain::LatestPage> latest = co_await m_feed->latest(*feedKind(tab), newestShown);
    if (!*alive || !latest)
        co_return;
    // The count is stored whenever it is reported, even when the list is not ready.
    if (latest->newerCount && m_lists.contains(tab)) {
        FeedList counted = m_lists.value(tab);
        counted.newCount = *latest->newerCount;
        setEntry(tab, counted);
    }
    m_actions->edits()->loaded(latest->memes);
    if (!m_lists.contains(tab) || !m_lists.value(tab).state.isReady())
        co_return;
    // Fresher copies of the memes shown; new memes are never inserted here (the user's reload brings them).
    QHash<QString, FeedMeme> fresher;
    // Walks backwards so that, when an id repeats, the copy nearest the front of latest is the one
    // kept.
    for (qsizetype index = latest->memes.size() - 1; index >= 0; --index)
        fresher.insert(latest->memes[index].id, latest->memes[index]);
    FeedList updated = m_lists.value(tab);
    FeedMemes rows = updated.memes();
    for (FeedMeme& row : rows)
        row = fresher.value(row.id, row);
    updated.state = LoadState<FeedMemes>::ready(rows);
    setEntry(tab, updated);
}

Support::Task<void> FeedScreenViewModel::watchForNew(Support::Duration interval, Support::CancelToken token)
{
    const auto alive = m_alive;
    // Checks first, then sleeps; a cancellation during the sleep ends the loop at once.
    while (!token.isCancelled()) {
        co_await checkForNew();
        if (!*alive)
            co_return;
        try {
            co_await m_sleeper->sleep(interval, token);
        } catch (const Support::CancellationError&) {
            co_return;
        }
    }
}

// MARK: - On screen

Support::Task<void> FeedScreenViewModel::appeared(FeedMeme meme)
{
    // Featured memes are reported as seen to the featured use cases; memes on other tabs go to the
    // shared actions.
    if (m_tab == FeedTab::featured) {
        co_await m_featuredFeed->seen(meme);
        co_return;
    }
    m_actions->appeared(meme);
}

void FeedScreenViewModel::disappeared(const FeedMeme& meme)
{
    m_actions->disappeared(meme);
}

Support::Task<void> FeedScreenViewModel::setFeaturedNotifications(bool on)
{
    // The switch shows at once and is put back on failure. A cancellation restores it silently,
    // while other errors also show a message.
    const std::optional<bool> old = m_featured.notifies;
    FeaturedStatus switched = m_featured;
    switched.notifies = on;
    setFeatured(switched);
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await m_featuredFeed->setNotificationsEnabled(on);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || !failure)
        co_return;
    FeaturedStatus back = m_featured;
    back.notifies = old;
    setFeatured(back);
    if (!Support::isCancellation(failure))
        m_actions->setFailure(Support::Localization::text("Couldn't change that. Try again."));
}

Support::Task<void> FeedScreenViewModel::appWillResignActive()
{
    auto feed = m_feed;
    auto featured = m_featuredFeed;
    // The feed flushes first, then featured; an error from the first skips the second.
    co_await feed->flushPending();
    co_await featured->flushPending();
}

// MARK: - QML

void FeedScreenViewModel::setTabName(const QString& name)
{
    // Unknown tab names are ignored.
    if (const std::optional<FeedTab> tab = feedTab(name))
        Support::spawn(select(*tab));
}

std::optional<FeedMeme> FeedScreenViewModel::shownAt(int row) const
{
    const FeedMemes& rows = m_memes.memes();
    // Rows index the displayed list, own posts included, so a QML row maps to the meme the view
    // shows.
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows[row];
}

void FeedScreenViewModel::startAppear()
{
    Support::spawn(onAppear());
}

void FeedScreenViewModel::startRefresh()
{
    Support::spawn(refresh());
}

void FeedScreenViewModel::reachedAt(int row)
{
    if (const std::optional<FeedMeme> meme = shownAt(row))
        Support::spawn(reached(*meme));
}

void FeedScreenViewModel::appearedAt(int row)
{
    if (const std::optional<FeedMeme> meme = shownAt(row))
        Support::spawn(appeared(*meme));
}

void FeedScreenViewModel::disappearedAt(int row)
{
    if (const std::optional<FeedMeme> meme = shownAt(row))
        disappeared(*meme);
}

void FeedScreenViewModel::startRetryNextPage()
{
    Support::spawn(retryNextPage());
}

void FeedScreenViewModel::switchFeaturedNotifications(bool on)
{
    Support::spawn(setFeaturedNotifications(on));
}

void FeedScreenViewModel::resignActive()
{
    Support::spawn(appWillResignActive());
}

void FeedScreenViewModel::startWatching(int intervalMs)
{
    // Any earlier watch is cancelled first; zero or a negative interval leaves watching off.
    stopWatching();
    if (intervalMs <= 0)
        return;
    // A new source for each watch, so the old loop keeps its cancelled token.
    m_watchCancel = Support::CancelSource();
    Support::spawn(watchForNew(std::chrono::milliseconds(intervalMs), m_watchCancel.token()));
}

void FeedScreenViewModel::stopWatching()
{
    m_watchCancel.cancel();
}

void FeedScreenViewModel::voteAt(int row, bool up)
{
    if (const std::optional<FeedMeme> meme = shownAt(row))
        Support::spawn(m_actions->vote(up ? Domain::VoteChoice::up : Domain::VoteChoice::down, *meme));
}

void FeedScreenViewModel::toggleBookmarkAt(int row)
{
    if (const std::optional<FeedMeme> meme = shownAt(row))
        Support::spawn(m_actions->toggleBookmark(*meme));
}

QVariant FeedScreenViewModel::featuredNotifiesForView() const
{
    // An empty QVariant tells the view that the setting is not known yet.
    return m_featured.notifies ? QVariant(*m_featured.notifies) : QVariant();
}

QVariant FeedScreenViewModel::nextDropForView() const
{
    // With no known next drop the view gets an empty QVariant rather than a date.
    return m_featured.nextDrop ? QVariant(m_featured.nextDrop->toQDateTime()) : QVariant();
}

} // namespace Presentation

/*
 * Loads a profile's meme lists through the profile use cases and stores each one in `m_loaded`.
 * The local edits overlay is laid over a list only when it is read. Every reload stamps its list
 * with a fresh serial in `m_generation`, and an answer is applied only while the list still
 * carries that stamp. Page requests also record a serial in `m_pageRequest`, so a stale answer
 * clears `isLoadingMore` only if its own request set it. Changes to the selected list, the
 * selection or the overlay all go through showCurrent, which refills the row model and emits
 * currentChanged.
 */
#include "Presentation/Accounts/ProfileListsViewModel.h"

#include "Support/Async/Spawn.h"

namespace Presentation {

using Domain::FeedMeme;
using Domain::FeedPage;
using Domain::ProfileList;

ProfileListsViewModel::ProfileListsViewModel(std::shared_ptr<Domain::ProfileUseCases> profiles,
                                             std::shared_ptr<MemeActions> actions, QObject* parent)
    : QObject(parent), m_profiles(std::move(profiles)), m_actions(std::move(actions)), m_edits(m_actions->edits())
{
    // Without an overlay, stored lists are shown unchanged and no edit signal is followed.
    if (m_edits)
        connect(m_edits.get(), &MemeEdits::changed, this, &ProfileListsViewModel::showCurrent);
    // A tab switch refills the model from the new list even when it is not loaded yet, in which
    // case a default FeedList is shown.
    connect(this, &ProfileListsViewModel::selectedChanged, this, &ProfileListsViewModel::showCurrent);
}

ProfileListsViewModel::~ProfileListsViewModel()
{
    *m_alive = false;
}

QList<ProfileList> ProfileListsViewModel::lists(bool isMine)
{
    QList<ProfileList> result;
    // Keeps the order of allProfileLists. Another person's profile leaves out the own-only lists.
    for (ProfileList list : Domain::allProfileLists()) {
        if (isMine || !Domain::isOwnOnly(list))
            result.append(list);
    }
    return result;
}

FeedList ProfileListsViewModel::list(ProfileList list) const
{
    FeedList entry = m_loaded.value(list);
    // Only a ready list is overlaid. The overlay may hide every meme, which turns the list empty.
    if (entry.state.isReady() && m_edits) {
        const QList<FeedMeme> shown = m_edits->apply(*entry.state.value());
        entry.state = shown.isEmpty() ? LoadState<QList<FeedMeme>>::empty() : LoadState<QList<FeedMeme>>::ready(shown);
    }
    return entry;
}

void ProfileListsViewModel::setEntry(ProfileList list, FeedList entry)
{
    m_loaded.insert(list, std::move(entry));
    // Only the selected list reaches the row model. Entries for other tabs are stored without a
    // signal.
    if (list == m_selected)
        showCurrent();
}

void ProfileListsViewModel::forget(ProfileList list)
{
    // With its generation gone, any answer still in flight for this list fails the generation
    // check and is ignored.
    m_generation.remove(list);
    m_pageRequest.remove(list);
    if (m_loaded.remove(list) > 0 && list == m_selected)
        showCurrent();
}

void ProfileListsViewModel::showCurrent()
{
    m_memes.setMemes(current().memes());
    Q_EMIT currentChanged();
}

Support::Task<void> ProfileListsViewModel::show(Domain::Account account)
{
    if (!m_account || m_account->id != account.id) {
        // Answers still on their way belong to the old account: without their generation they are dropped.
        m_generation.clear();
        m_pageRequest.clear();
        const bool hadLists = !m_loaded.isEmpty();
        m_loaded.clear();
        if (hadLists)
            showCurrent();
    }
    // Stored even for the same account, so newer account details replace older ones.
    m_account = account.withoutAccessToken();
    co_await refresh();
}

Support::Task<void> ProfileListsViewModel::refresh()
{
    if (!m_account)
        co_return;
    // The list, order and account are captured before the await, so a tab switch during the wait
    // does not redirect the answer.
    const ProfileList list = m_selected;
    const Domain::ProfileMemeSort order = m_sort;
    const Domain::Account account = *m_account;
    // For example, with the serial at 4 this reload owns generation 5. A later reload of the same
    // list takes 6, and this answer is then dropped.
    const quint64 generation = ++m_serial;
    m_generation.insert(list, generation);
    // The shared flag outlives this object, so reading it after the await tells whether the view
    // model still exists.
    const auto alive = m_alive;

    std::optional<FeedPage> page;
    try {
        page = co_await m_profiles->memes(list, account, 0, order);
    } catch (...) {
        // Shown as the failed state below, unless memes are shown; the error itself never is.
    }
    // A newer reload of the list, another sort order or another account decides what it shows.
    if (!*alive || m_generation.value(list) != generation)
        co_return;
    if (page) {
        if (m_edits)
            m_edits->loaded(page->memes);
        FeedList entry;
        entry.state = page->memes.isEmpty() ? LoadState<QList<FeedMeme>>::empty() : LoadState<QList<FeedMeme>>::ready(page->memes);
        // Page 0 was just loaded, so the next page to ask for is 1.
        entry.nextPage = 1;
        entry.hasMore = page->hasMore;
        setEntry(list, std::move(entry));
        co_return;
    }
    // An unloaded list starts from a default entry before it takes the failed state.
    FeedList entry = m_loaded.value(list);
    if (entry.state.isReady() && !entry.state.value()->isEmpty())
        co_return;
    entry.state = LoadState<QList<FeedMeme>>::failed();
    setEntry(list, std::move(entry));
}

Support::Task<void> ProfileListsViewModel::select(ProfileList list)
{
    if (list != m_selected) {
        m_selected = list;
        Q_EMIT selectedChanged();
    }
    // Any stored list, even a failed one, is kept as it is on selection. Only refresh reloads it.
    if (m_loaded.contains(list))
        co_return;
    co_await refresh();
}

Support::Task<void> ProfileListsViewModel::sort(Domain::ProfileMemeSort sort)
{
    // For the same order nothing is forgotten or reloaded.
    if (sort == m_sort)
        co_return;
    m_sort = sort;
    Q_EMIT sortChanged();
    // Only the `memes` list is sorted; an answer for it in the old order is dropped with its generation.
    forget(ProfileList::memes);
    // When another tab is selected, `memes` is no longer in `m_loaded` and loads afresh the next
    // time it is selected.
    if (m_selected == ProfileList::memes)
        co_await refresh();
}

Support::Task<void> ProfileListsViewModel::reached(FeedMeme meme)
{
    const ProfileList list = m_selected;
    if (!m_account || !m_loaded.contains(list))
        co_return;
    const FeedList before = m_loaded.value(list);
    // Only one next-page request per list runs at a time.
    if (!before.hasMore || before.isLoadingMore)
        co_return;
    const QList<FeedMeme> stored = before.memes();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const FeedMeme& m) { return m.id == meme.id; });
    // With 20 stored memes and prefetchDistance 6, rows 14 to 19 start a load and row 13 returns.
    // A meme not in the stored list also returns.
    if (found == stored.end() || (found - stored.begin()) < stored.size() - prefetchDistance)
        co_return;

    FeedList loading = before;
    loading.isLoadingMore = true;
    // The loading flag is published before the await, so a second reached call returns at the
    // check above.
    setEntry(list, loading);
    // The list's current generation is used, not a new one, because a page extends the load rather
    // than replacing it.
    const quint64 generation = m_generation.value(list);
    const quint64 request = ++m_serial;
    m_pageRequest.insert(list, request);
    const Domain::Account account = *m_account;
    const auto alive = m_alive;

    std::optional<FeedPage> page;
    try {
        page = co_await m_profiles->memes(list, account, before.nextPage, m_sort);
    } catch (...) {
        // The same page is asked for again when a meme near the end next comes on screen.
    }
    if (!*alive)
        co_return;
    // This task owns the loading flag only while the stored request is its own. A newer page
    // request replaces it.
    const bool ours = m_pageRequest.value(list) == request;
    if (ours)
        m_pageRequest.remove(list);
    if (m_generation.value(list) != generation || !m_loaded.contains(list)) {
        // The list was reloaded or forgotten meanwhile: the page belongs to the old one. Its loading flag is
        // still cleared when nothing newer set it.
        if (ours && m_loaded.contains(list) && m_loaded.value(list).isLoadingMore) {
            FeedList entry = m_loaded.value(list);
            entry.isLoadingMore = false;
            setEntry(list, std::move(entry));
        }
        co_return;
    }
    if (!page) {
        FeedList entry = before;
        entry.isLoadingMore = false;
        // hasMore is forced true so that the check above lets the same page be asked for again.
        entry.hasMore = true;
        setEntry(list, std::move(entry));
        co_return;
    }
    if (m_edits)
        m_edits->loaded(page->memes);
    // Page memes whose id is already stored are skipped. A meme repeated across pages appears
    // once, at its first position, and new ones are appended in page order.
    QSet<QString> shownIds;
    for (const FeedMeme& shown : stored)
        shownIds.insert(shown.id);
    QList<FeedMeme> joined = stored;
    for (const FeedMeme& added : page->memes) {
        if (!shownIds.contains(added.id))
            joined.append(added);
    }
    FeedList entry = before;
    entry.state = joined.isEmpty() ? LoadState<QList<FeedMeme>>::empty() : LoadState<QList<FeedMeme>>::ready(std::move(joined));
    // For example, after pages 0 and 1 nextPage goes from 2 to 3.
    entry.nextPage = before.nextPage + 1;
    entry.hasMore = page->hasMore;
    entry.isLoadingMore = false;
    setEntry(list, std::move(entry));
}

// MARK: - QML

QStringList ProfileListsViewModel::tabs(bool isMine) const
{
    QStringList names;
    for (ProfileList list : lists(isMine))
        names.append(Domain::rawValue(list));
    return names;
}

void ProfileListsViewModel::startSelect(const QString& list)
{
    if (const auto chosen = Domain::profileList(list))
        Support::spawn(select(*chosen));
}

void ProfileListsViewModel::startSort(const QString& sort)
{
    if (const auto chosen = Domain::profileMemeSort(sort))
        Support::spawn(this->sort(*chosen));
}

void ProfileListsViewModel::startRefresh()
{
    // The task runs detached. Its result shows up only through the state it changes.
    Support::spawn(refresh());
}

void ProfileListsViewModel::reachedAt(int row)
{
    // Out-of-range rows are ignored. The row indexes the model's memes, which already carry the
    // overlay, and reached matches the stored meme by id.
    if (row >= 0 && row < m_memes.memes().size())
        Support::spawn(reached(m_memes.memes().at(row)));
}

} // namespace Presentation

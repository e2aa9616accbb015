/*
 * Holds the inbox screen's state for QML: the loaded chat list, invitations, public rooms, local
 * read and unread marks, search text and filter, and derives the rows, counts and badge from them.
 * Loads go through runReload, which hands reload to m_refreshes, a run that retry and
 * accountChanged can cancel; older pages append through InboxPages. Actions change the list first
 * and restore it or show a failure text when the service call fails. Every coroutine copies the
 * shared alive flag and the account epoch before awaiting and drops its result when the object is
 * gone or the account changed meanwhile.
 */
#include "Presentation/Chat/InboxScreenViewModel.h"

#include "Domain/Chat/InboxSearch.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

#include <QLocale>

namespace Presentation {

using Domain::ChatThread;
using Domain::InboxFilter;
using Support::Observation::assign;
using Support::Localization::text;
using Threads = InboxScreenViewModel::Threads;

namespace {

// Gives the run an empty task to await when the view model is already gone.
Support::Task<void> inboxNothingToRun()
{
    co_return;
}


Threads inboxWithout(Threads threads, const QString& id)
{
    threads.removeIf([&](const ChatThread& thread) { return thread.id == id; });
    return threads;
}

// Marks the latest message of the first chat with that id read; false when no such chat is listed.
bool inboxMarkRead(Threads& threads, const QString& id)
{
    for (ChatThread& thread : threads) {
        if (thread.id != id)
            continue;
        if (thread.latestMessage)
            thread.latestMessage->isRead = true;
        return true;
    }
    return false;
}

} // namespace

InboxScreenViewModel::InboxScreenViewModel(std::shared_ptr<Domain::InboxUseCases> inbox,
                                           std::shared_ptr<Support::Clock> clock,
                                           std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_inbox(std::move(inbox)), m_sleeper(std::move(sleeper)), m_publicChats(std::move(clock))
{
    // Each of these input signals leads to listsChanged, as does a change of the public rooms'
    // state below, and listsChanged rebuilds the row models.
    Support::Observation::derive(this,
                                 {&InboxScreenViewModel::stateChanged, &InboxScreenViewModel::invitesChanged,
                                  &InboxScreenViewModel::viewerChanged, &InboxScreenViewModel::markedUnreadChanged,
                                  &InboxScreenViewModel::readsChanged, &InboxScreenViewModel::searchTextChanged,
                                  &InboxScreenViewModel::filterChanged, &InboxScreenViewModel::sectionChanged},
                                 &InboxScreenViewModel::listsChanged);
    connect(&m_publicChats, &PublicChatsLoad::stateChanged, this, &InboxScreenViewModel::listsChanged);
    connect(this, &InboxScreenViewModel::listsChanged, this, &InboxScreenViewModel::updateRows);
}

// Coroutines still suspended hold their own copy of this flag, so after destruction they read
// false and return without touching the object.
InboxScreenViewModel::~InboxScreenViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void InboxScreenViewModel::setSection(Section section)
{
    assign(this, m_section, section, &InboxScreenViewModel::sectionChanged);
}

void InboxScreenViewModel::setSearchText(const QString& text)
{
    assign(this, m_searchText, text, &InboxScreenViewModel::searchTextChanged);
}

void InboxScreenViewModel::setFilter(InboxFilter filter)
{
    assign(this, m_filter, filter, &InboxScreenViewModel::filterChanged);
}

void InboxScreenViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &InboxScreenViewModel::failureChanged);
}

void InboxScreenViewModel::setState(LoadState<Threads> state)
{
    assign(this, m_state, std::move(state), &InboxScreenViewModel::stateChanged);
}

void InboxScreenViewModel::showThreads(const Threads& threads)
{
    // An empty list becomes the empty state rather than a ready list, which a later failed reload
    // may still turn into the failed state.
    setState(threads.isEmpty() ? LoadState<Threads>::empty() : LoadState<Threads>::ready(threads));
}

void InboxScreenViewModel::setInvites(const Threads& invites)
{
    assign(this, m_invites, invites, &InboxScreenViewModel::invitesChanged);
}

void InboxScreenViewModel::setViewer(const std::optional<Domain::Account>& viewer)
{
    std::optional<Domain::Account> kept = viewer;
    // The screen never needs the viewer's credential.
    if (kept)
        kept->accessToken.reset();
    assign(this, m_viewer, kept, &InboxScreenViewModel::viewerChanged);
}

void InboxScreenViewModel::setMarkedUnread(const QSet<QString>& ids)
{
    assign(this, m_markedUnread, ids, &InboxScreenViewModel::markedUnreadChanged);
}

void InboxScreenViewModel::setReads(const ChatReads& reads)
{
    assign(this, m_reads, reads, &InboxScreenViewModel::readsChanged);
}

void InboxScreenViewModel::setIsLoadingOlder(bool value)
{
    assign(this, m_isLoadingOlder, value, &InboxScreenViewModel::isLoadingOlderChanged);
}

void InboxScreenViewModel::setPages(const InboxPages& pages)
{
    assign(this, m_pages, pages, &InboxScreenViewModel::pagesChanged);
}

void InboxScreenViewModel::setLeftThreads(const QSet<QString>& ids)
{
    assign(this, m_leftThreads, ids, &InboxScreenViewModel::leftThreadsChanged);
}

QString InboxScreenViewModel::filterName() const
{
    return Domain::rawValue(m_filter);
}

void InboxScreenViewModel::setFilterName(const QString& name)
{
    // An unknown filter name is ignored and the current filter stays.
    if (const std::optional<InboxFilter> filter = Domain::inboxFilter(name))
        setFilter(*filter);
}

QVariant InboxScreenViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void InboxScreenViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

QVariant InboxScreenViewModel::viewerIdForView() const
{
    return optionalTextForView(viewerId());
}

QVariant InboxScreenViewModel::badgeForView() const
{
    return optionalTextForView(badge());
}

// Chats and public rooms are rebuilt from the searched lists with local reads applied, while
// invitations are shown unfiltered.
void InboxScreenViewModel::updateRows()
{
    const std::optional<QString> viewer = viewerId();
    m_chatRows.setRows(visibleThreads(), viewer);
    m_publicRows.setRows(visiblePublic(), viewer);
    m_inviteRows.setRows(m_invites, viewer);
}

// MARK: - Loading

Support::Task<void> InboxScreenViewModel::runReload()
{
    const auto alive = m_alive;
    JoinedRun::Operation operation = [this, alive](Support::CancelToken token) {
        // Holds the view model weakly: a reload that starts after it went away does nothing.
        return *alive ? reload(token) : inboxNothingToRun();
    };
    co_await m_refreshes.run(std::move(operation));
}

Support::Task<void> InboxScreenViewModel::reload(Support::CancelToken token)
{
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const std::optional<Domain::Account> viewer = co_await inbox->viewer();
    if (!*alive || token.isCancelled())
        co_return;
    // m_shownFor records whose list this is; accountChanged compares against it to tell a switch
    // from a refresh of the same account.
    m_shownFor = viewer ? std::optional<QString>(viewer->id) : std::nullopt;
    setViewer(viewer);

    // The invitations and the due public rooms load while the first page does.
    const Support::SharedTask<std::optional<Threads>> invitesJob(
        Support::valueOr(inbox->invites(), std::optional<Threads>()));
    std::optional<Support::SharedTask<void>> publicJob;
    // Public rooms are fetched only when PublicChatsLoad reports them due, and their task is
    // awaited last so the chat list shows without waiting for it.
    if (m_publicChats.isDue()) {
        PublicChatsLoad::Fetch fetch = [inbox] { return inbox->publicThreads(); };
        publicJob.emplace(m_publicChats.load(std::move(fetch)));
    }

    std::optional<Domain::ChatThreadPage> page;
    try {
        page = co_await inbox->threads(std::nullopt);
    } catch (...) {
        // Shown as the failed state below when nothing is shown; the error itself never is.
    }
    if (!*alive)
        co_return;
    if (!token.isCancelled()) {
        // A fetched page merges into the list; a failed one keeps any chats already shown, and
        // only a loading or empty screen turns into the failed state.
        if (page) {
            InboxPages pages = m_pages;
            // Example: with an older chat x loaded, a first page [a, b] shows [a, b, x] and keeps
            // the earlier cursor.
            const Threads merged =
                pages.applyFirstPage(page->threads, page->nextBefore, m_state.value().value_or(Threads{}));
            setPages(pages);
            showThreads(merged);
            // Chats the first page lists again drop out of m_leftThreads.
            QSet<QString> left = m_leftThreads;
            for (const ChatThread& thread : page->threads)
                left.remove(thread.id);
            setLeftThreads(left);
        } else if (m_state.kind() == LoadKind::loading || m_state.kind() == LoadKind::empty) {
            setState(LoadState<Threads>::failed());
        }
        std::optional<Threads> invites;
        try {
            invites = co_await invitesJob;
        } catch (...) {
            // Cancelled: the invitations shown stay.
        }
        if (!*alive)
            co_return;
        // Invitations are not applied when the reload was cancelled while waiting for them.
        if (invites && !token.isCancelled())
            setInvites(*invites);
    }
    // A cancelled reload still returns only after the public rooms load it started has ended.
    if (publicJob)
        co_await *publicJob;
}

Support::Task<void> InboxScreenViewModel::refresh()
{
    co_await runReload();
}

Support::Task<void> InboxScreenViewModel::retry()
{
    // A reload still running sees its token cancelled and leaves the state alone, so it cannot
    // overwrite the loading state set next.
    m_refreshes.cancel();
    // Only the failed state turns back into loading; a shown list stays visible during the retry.
    if (m_state.kind() == LoadKind::failed)
        setState(LoadState<Threads>::loading());
    co_await runReload();
}

Support::Task<void> InboxScreenViewModel::onAppear()
{
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    // The epoch taken before the first await lets each later step drop data that belongs to an
    // account replaced meanwhile.
    const quint64 epoch = m_accountEpoch;
    const QSet<QString> marks = co_await inbox->unreadMarks();
    if (!*alive)
        co_return;
    if (epoch == m_accountEpoch)
        setMarkedUnread(marks);
    // The cache is read only while no fetched list is shown, so it fills the screen until the
    // reload below answers.
    if (!m_state.isReady()) {
        const Threads cached = co_await inbox->cachedThreads();
        if (!*alive)
            co_return;
        // A reload that ended meanwhile shows fresher chats than the cache.
        if (!cached.isEmpty() && !m_state.isReady() && epoch == m_accountEpoch)
            setState(LoadState<Threads>::ready(cached));
    }
    if (!m_publicChats.state().isReady()) {
        const Threads cached = co_await inbox->cachedPublicThreads();
        if (!*alive)
            co_return;
        if (!cached.isEmpty() && !m_publicChats.state().isReady() && epoch == m_accountEpoch)
            m_publicChats.setState(LoadState<Threads>::ready(cached));
    }
    co_await runReload();
}

Support::Task<void> InboxScreenViewModel::accountChanged(std::optional<QString> accountId)
{
    // With no account shown yet, or the same account, this is only a reload; a real switch clears
    // the screen first.
    if (!m_shownFor || m_shownFor == accountId) {
        co_await runReload();
        co_return;
    }
    // Cancelling, raising the epoch and clearing every per-account value before the first await
    // keeps anything of the previous account from staying shown or being written after the switch.
    m_refreshes.cancel();
    ++m_accountEpoch;
    m_shownFor = accountId;
    setState(LoadState<Threads>::loading());
    setInvites({});
    m_publicChats.reset();
    setReads({});
    setPages({});
    setLeftThreads({});
    setViewer(std::nullopt);
    setFilter(InboxFilter::all);
    setSearchText(QString());

    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Threads cached = co_await inbox->cachedThreads();
    if (!*alive)
        co_return;
    // A later switch owns the inbox now; this account's cache must not show there.
    if (epoch == m_accountEpoch && !cached.isEmpty() && !m_state.isReady())
        setState(LoadState<Threads>::ready(cached));
    const Threads cachedPublic = co_await inbox->cachedPublicThreads();
    if (!*alive)
        co_return;
    if (epoch == m_accountEpoch && !cachedPublic.isEmpty() && !m_publicChats.state().isReady())
        m_publicChats.setState(LoadState<Threads>::ready(cachedPublic));
    co_await runReload();
}

Support::Task<void> InboxScreenViewModel::loadOlder()
{
    // Does nothing when no older page remains or older pages are already loading.
    if (!m_pages.nextBefore || m_isLoadingOlder)
        co_return;
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    // Older pages are not cancelled by an account switch: their answers are dropped by this epoch instead.
    const quint64 epoch = m_accountEpoch;
    setIsLoadingOlder(true);
    // Empty older pages are skipped by asking for the next one at once, up to three in a row; a
    // page with chats, a failed fetch or a switched account ends the loop.
    int emptyPages = 0;
    while (m_pages.nextBefore) {
        const QString cursor = *m_pages.nextBefore;
        std::optional<Domain::ChatThreadPage> page;
        try {
            page = co_await inbox->threads(cursor);
        } catch (...) {
            // The cursor stays, so the next call asks for the same page.
        }
        if (!*alive)
            co_return;
        if (!page || epoch != m_accountEpoch)
            break;
        InboxPages pages = m_pages;
        const Threads merged = pages.applyOlderPage(page->threads, page->nextBefore, m_state.value().value_or(Threads{}));
        setPages(pages);
        showThreads(merged);
        if (!page->threads.isEmpty() || ++emptyPages >= 3)
            break;
    }
    setIsLoadingOlder(false);
}

Support::Task<void> InboxScreenViewModel::loadPublic()
{
    const auto inbox = m_inbox;
    PublicChatsLoad::Fetch fetch = [inbox] { return inbox->publicThreads(); };
    co_await m_publicChats.load(std::move(fetch));
}

Support::Task<void> InboxScreenViewModel::watch(Support::Duration interval, Support::CancelToken token)
{
    // A zero or negative interval starts no polling.
    if (interval <= Support::Duration::zero())
        co_return;
    const auto alive = m_alive;
    const auto sleeper = m_sleeper;
    while (*alive && !token.isCancelled()) {
        try {
            co_await sleeper->sleep(interval, token);
        } catch (const Support::CancellationError&) {
            // Only the caller's cancellation ends the loop; it is checked below.
        }
        if (!*alive || token.isCancelled())
            co_return;
        // Each tick goes through runReload like a manual refresh.
        co_await runReload();
    }
}

bool InboxScreenViewModel::startWatching(Support::Duration interval)
{
    // Returns what m_polling.start reports, with watch as the loop it runs at the given interval.
    return m_polling.start(interval, [this](Support::Duration every, Support::CancelToken token) {
        return watch(every, token);
    });
}

// MARK: - Readings

std::optional<QString> InboxScreenViewModel::viewerId() const
{
    return m_viewer ? std::optional<QString>(m_viewer->id) : std::nullopt;
}

Threads InboxScreenViewModel::threads() const
{
    // Locally recorded reads are applied over the loaded list before the unread marks.
    Threads shown = m_reads.applied(m_state.value().value_or(Threads{}));
    // This screen's marks decide in both directions, whatever the service said.
    for (ChatThread& thread : shown)
        thread.isMarkedUnread = m_markedUnread.contains(thread.id);
    return shown;
}

Threads InboxScreenViewModel::visibleThreads() const
{
    // Search text and filter narrow the chat list; the public rooms below ignore the filter.
    return Domain::InboxSearch::threads(threads(), m_searchText, m_filter, viewerId());
}

LoadState<Threads> InboxScreenViewModel::publicThreads() const
{
    const LoadState<Threads>& state = m_publicChats.state();
    // Loading, empty and failed states pass through unchanged; only a ready list gets the local
    // reads.
    if (!state.isReady())
        return state;
    return LoadState<Threads>::ready(m_reads.applied(*state.value()));
}

Threads InboxScreenViewModel::visiblePublic() const
{
    return Domain::InboxSearch::threads(publicThreads().value().value_or(Threads{}), m_searchText, InboxFilter::all,
                                        viewerId());
}

bool InboxScreenViewModel::isNarrowed() const
{
    // Search text of only whitespace does not narrow; the filter narrows only outside the public
    // rooms section.
    if (!Support::Text::trimmedWhitespaceAndNewlines(m_searchText).isEmpty())
        return true;
    if (m_section == Section::publicChats)
        return false;
    return m_filter != InboxFilter::all;
}

// Counts over the whole list with reads and marks applied, not over the searched list, so the
// counts do not change with the search text.
int InboxScreenViewModel::count(InboxFilter filter) const
{
    const std::optional<QString> viewer = viewerId();
    const Threads shown = threads();
    return int(std::count_if(shown.begin(), shown.end(),
                             [&](const ChatThread& thread) { return Domain::includes(filter, thread, viewer); }));
}

int InboxScreenViewModel::unreadCount() const
{
    const std::optional<QString> viewer = viewerId();
    const Threads shown = threads();
    const auto unread = std::count_if(shown.begin(), shown.end(), [&](const ChatThread& thread) {
        return thread.isUnread(viewer) && !thread.isMuted(viewer);
    });
    // Unread chats count only when not muted for the viewer, and each invitation adds one;
    // example: two unread chats, one of them muted, and one invitation give 2.
    return int(unread + m_invites.size());
}

int InboxScreenViewModel::unreadPublicCount() const
{
    const std::optional<QString> viewer = viewerId();
    const Threads rooms = publicThreads().value().value_or(Threads{});
    return int(std::count_if(rooms.begin(), rooms.end(),
                             [&](const ChatThread& room) { return room.isUnread(viewer); }));
}

// The number wins; the star for unread public rooms shows only when no chat or invitation counts
// as unread.
std::optional<QString> InboxScreenViewModel::badge() const
{
    if (const int unread = unreadCount(); unread > 0)
        return QLocale().toString(unread);
    if (unreadPublicCount() > 0)
        return QStringLiteral("★");
    return std::nullopt;
}

qint64 InboxScreenViewModel::pointsToJoin(const ChatThread& room) const
{
    // Moderators, the account with id "1" and accounts whose god flag is set join without points;
    // no viewer counts as a score of 0.
    if (m_viewer && (m_viewer->isModerator || m_viewer->id == QStringLiteral("1") || m_viewer->god.value_or(false)))
        return 0;
    return room.pointsToJoin(m_viewer ? m_viewer->score : 0);
}

ChatThread InboxScreenViewModel::latest(const ChatThread& thread) const
{
    // Returns the listed copy of the chat, with reads and marks applied, or the given chat when it
    // is no longer listed.
    for (const ChatThread& shown : threads()) {
        if (shown.id == thread.id)
            return shown;
    }
    return thread;
}

// MARK: - Actions

std::optional<ChatThread> InboxScreenViewModel::findThread(const QString& threadId) const
{
    // Searches chats, then public rooms, then invitations, returning the first match when an id
    // appears in more than one.
    const Threads candidates = threads() + publicThreads().value().value_or(Threads{}) + m_invites;
    for (const ChatThread& thread : candidates) {
        if (thread.id == threadId)
            return thread;
    }
    return std::nullopt;
}

void InboxScreenViewModel::markLatestRead(const QString& threadId)
{
    // Nothing to mark while the list is not ready, and an unchanged list is not stored again.
    if (!m_state.isReady())
        return;
    Threads list = *m_state.value();
    if (inboxMarkRead(list, threadId))
        setState(LoadState<Threads>::ready(list));
}

void InboxScreenViewModel::read(const QString& threadId)
{
    const Threads shownPublic = publicThreads().value().value_or(Threads{});
    // The read is recorded once from the shown copy, whether the id names a chat or a public room.
    for (const ChatThread& thread : threads() + shownPublic) {
        if (thread.id != threadId)
            continue;
        ChatReads reads = m_reads;
        reads.record(thread);
        setReads(reads);
        break;
    }
    markLatestRead(threadId);

    QSet<QString> marks = m_markedUnread;
    // Only a chat this screen had marked unread is reported to the service, and only when the chat
    // list holds it.
    if (marks.remove(threadId)) {
        setMarkedUnread(marks);
        for (const ChatThread& thread : threads()) {
            if (thread.id != threadId)
                continue;
            // Not awaited; the mark is gone here whatever the server says.
            Support::spawn(Support::ignoringFailure(m_inbox->setUnread(false, thread)));
            break;
        }
    }

    // Public rooms get the same local read flag as the chat list above.
    const LoadState<Threads> rooms = publicThreads();
    if (rooms.isReady()) {
        Threads list = *rooms.value();
        if (inboxMarkRead(list, threadId))
            m_publicChats.setState(LoadState<Threads>::ready(list));
    }
}

Support::Task<void> InboxScreenViewModel::setUnread(bool unread, ChatThread thread)
{
    QSet<QString> marks = m_markedUnread;
    // Clearing the mark also marks the latest message read locally; setting it leaves the message
    // as it is.
    if (unread) {
        marks.insert(thread.id);
        setMarkedUnread(marks);
    } else {
        marks.remove(thread.id);
        setMarkedUnread(marks);
        markLatestRead(thread.id);
    }
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Support::Outcome outcome = co_await Support::outcomeOf(inbox->setUnread(unread, thread));
    // The local change stays either way.
    if (!*alive || outcome.succeeded() || Support::isCancellation(outcome.failure) || epoch != m_accountEpoch)
        co_return;
    setFailure(text("Couldn't change that. Try again."));
}

void InboxScreenViewModel::update(const ChatThread& thread)
{
    // A public room is replaced in place only when the rooms are loaded and already list it;
    // otherwise nothing changes.
    if (thread.isPublic) {
        const LoadState<Threads> rooms = publicThreads();
        if (!rooms.isReady())
            return;
        Threads list = *rooms.value();
        for (ChatThread& room : list) {
            if (room.id == thread.id) {
                room = thread;
                m_publicChats.setState(LoadState<Threads>::ready(list));
                return;
            }
        }
        return;
    }
    // With nothing loaded yet, the updated chat becomes the whole list.
    if (!m_state.isReady()) {
        setState(LoadState<Threads>::ready({thread}));
        return;
    }
    // The chat moves to just after the pinned chats at the top; example: [P1, P2, a, b] updated
    // with b gives [P1, P2, b, a]; when every chat is pinned it goes to the end.
    Threads list = inboxWithout(*m_state.value(), thread.id);
    const auto firstUnpinned =
        std::find_if(list.begin(), list.end(), [](const ChatThread& shown) { return !shown.isPinned; });
    list.insert(firstUnpinned - list.begin(), thread);
    setState(LoadState<Threads>::ready(list));
}

void InboxScreenViewModel::didLeave(const QString& threadId)
{
    QSet<QString> left = m_leftThreads;
    left.insert(threadId);
    setLeftThreads(left);
    // The chat leaves the list at once; m_leftThreads keeps its id until a first page lists it
    // again.
    if (m_state.isReady())
        showThreads(inboxWithout(threads(), threadId));
}

Support::Task<void> InboxScreenViewModel::archive(ChatThread thread)
{
    // The state before the removal is kept to restore it if the service refuses the archive.
    const LoadState<Threads> kept = m_state;
    showThreads(inboxWithout(threads(), thread.id));
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Support::Outcome outcome = co_await Support::outcomeOf(inbox->archive(thread));
    // The kept list belongs to the account the chat was archived for.
    if (!*alive || outcome.succeeded() || Support::isCancellation(outcome.failure) || epoch != m_accountEpoch)
        co_return;
    setState(kept);
    setFailure(text("Couldn't archive that chat."));
}

Support::Task<void> InboxScreenViewModel::setMuted(bool muted, ChatThread thread)
{
    // Only the viewer's own participant entry changes its mute flag; without a viewer or a ready
    // list nothing changes locally.
    const std::optional<QString> viewer = viewerId();
    if (m_state.isReady() && viewer) {
        Threads list = *m_state.value();
        for (ChatThread& shown : list) {
            if (shown.id != thread.id)
                continue;
            for (Domain::ChatParticipant& member : shown.participants) {
                if (member.account.id == *viewer) {
                    member.isMuted = muted;
                    break;
                }
            }
            setState(LoadState<Threads>::ready(list));
            break;
        }
    }
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Support::Outcome outcome = co_await Support::outcomeOf(inbox->setMuted(muted, thread));
    if (!*alive || outcome.succeeded() || Support::isCancellation(outcome.failure) || epoch != m_accountEpoch)
        co_return;
    // The reload shows the server's flag again.
    co_await runReload();
    if (!*alive || epoch != m_accountEpoch)
        co_return;
    // The failure text shows only after the reload, and only if the account stayed the same.
    setFailure(text("Couldn't change that chat."));
}

Support::Task<void> InboxScreenViewModel::setPinned(bool pinned, ChatThread thread)
{
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Support::Outcome outcome = co_await Support::outcomeOf(inbox->setPinned(pinned, thread));
    // Pinning changes nothing locally; success reloads so the server's order shows, and a
    // cancellation ends quietly.
    if (!*alive || epoch != m_accountEpoch || Support::isCancellation(outcome.failure))
        co_return;
    if (outcome.succeeded())
        co_await runReload();
    else
        setFailure(text("Couldn't change that chat."));
}

Support::Task<bool> InboxScreenViewModel::answer(ChatThread invite, bool accept)
{
    // The invitation leaves the list at once; a failure for the same account appends it again at
    // the end, not at its old place.
    setInvites(inboxWithout(m_invites, invite.id));
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const quint64 epoch = m_accountEpoch;
    const Support::Outcome outcome = co_await Support::outcomeOf(inbox->answer(invite, accept));
    if (outcome.succeeded()) {
        // An accepted invitation becomes a chat, so the list reloads; the result is true even when
        // the object or account is gone.
        if (accept && *alive && epoch == m_accountEpoch)
            co_await runReload();
        co_return true;
    }
    // The invitation belongs to the account it was answered for.
    if (*alive && epoch == m_accountEpoch) {
        Threads invites = m_invites;
        invites.append(invite);
        setInvites(invites);
        if (!Support::isCancellation(outcome.failure))
            setFailure(text("Couldn't answer that invite."));
    }
    co_return false;
}

// MARK: - QML

void InboxScreenViewModel::startAppear()
{
    // Each start method runs its coroutine detached for QML, which cannot await it.
    Support::spawn(onAppear());
}

void InboxScreenViewModel::startRefresh()
{
    Support::spawn(refresh());
}

void InboxScreenViewModel::startRetry()
{
    Support::spawn(retry());
}

void InboxScreenViewModel::startLoadOlder()
{
    Support::spawn(loadOlder());
}

void InboxScreenViewModel::startLoadPublic()
{
    Support::spawn(loadPublic());
}

int InboxScreenViewModel::countFor(const QString& filter) const
{
    const std::optional<InboxFilter> parsed = Domain::inboxFilter(filter);
    return parsed ? count(*parsed) : 0;
}

int InboxScreenViewModel::pointsToJoinRoom(const QString& threadId) const
{
    const std::optional<ChatThread> room = findThread(threadId);
    // Points are capped at int's maximum for QML; an unknown id gives 0.
    return room ? int(std::min<qint64>(pointsToJoin(*room), std::numeric_limits<int>::max())) : 0;
}

void InboxScreenViewModel::startSetUnread(bool unread, const QString& threadId)
{
    if (const std::optional<ChatThread> thread = findThread(threadId))
        Support::spawn(setUnread(unread, *thread));
}

void InboxScreenViewModel::startArchive(const QString& threadId)
{
    if (const std::optional<ChatThread> thread = findThread(threadId))
        Support::spawn(archive(*thread));
}

void InboxScreenViewModel::startSetMuted(bool muted, const QString& threadId)
{
    if (const std::optional<ChatThread> thread = findThread(threadId))
        Support::spawn(setMuted(muted, *thread));
}

void InboxScreenViewModel::startSetPinned(bool pinned, const QString& threadId)
{
    if (const std::optional<ChatThread> thread = findThread(threadId))
        Support::spawn(setPinned(pinned, *thread));
}

void InboxScreenViewModel::startAnswer(const QString& threadId, bool accept)
{
    // Only a listed invitation can be answered; an unknown id does nothing.
    for (const ChatThread& invite : m_invites) {
        if (invite.id == threadId) {
            Support::spawn(answer(invite, accept));
            return;
        }
    }
}

} // namespace Presentation

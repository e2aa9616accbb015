/*
 * Drives the in-app notifications list. refresh loads the newest page and then the unread count,
 * and reached appends older pages. open, readRows, deleteRows and markAllRead change the rows here
 * first and call the use cases afterwards. Every change of state goes through setState, whose
 * stateChanged signal refills the row model from list(). Coroutines copy the alive flag and the
 * generation before they await, and drop their answers once the object is gone or an account
 * switch has raised the generation. The unread count and the icon badge are set together, and
 * m_readingAll stops count refreshes from undoing a running mark-all-read.
 */
#include "Presentation/App/NotificationsScreenViewModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::AppNotification;
using Support::Observation::assign;
using Rows = NotificationsScreenViewModel::Rows;

NotificationsScreenViewModel::NotificationsScreenViewModel(std::shared_ptr<Domain::NotificationUseCases> notifications,
                                                           SetIconBadge setIconBadge,
                                                           std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_notifications(std::move(notifications)), m_setIconBadge(std::move(setIconBadge)),
      m_sleeper(std::move(sleeper))
{
    // Keeps the row model in step with list(); a state that is not ready gives it no rows.
    connect(this, &NotificationsScreenViewModel::stateChanged, this, [this] { m_rows.setRows(list()); });
}

// Suspended coroutines see the cleared flag and return without touching this object.
NotificationsScreenViewModel::~NotificationsScreenViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void NotificationsScreenViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &NotificationsScreenViewModel::failureChanged);
}

void NotificationsScreenViewModel::setState(LoadState<Rows> state)
{
    assign(this, m_state, std::move(state), &NotificationsScreenViewModel::stateChanged);
}

void NotificationsScreenViewModel::setHasOlder(bool value)
{
    assign(this, m_hasOlder, value, &NotificationsScreenViewModel::hasOlderChanged);
}

void NotificationsScreenViewModel::setIsLoadingOlder(bool value)
{
    assign(this, m_isLoadingOlder, value, &NotificationsScreenViewModel::isLoadingOlderChanged);
}

void NotificationsScreenViewModel::setUnreadCount(qint64 count)
{
    assign(this, m_unreadCount, count, &NotificationsScreenViewModel::unreadCountChanged);
}

QVariant NotificationsScreenViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void NotificationsScreenViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

// MARK: - Local changes

void NotificationsScreenViewModel::setRowsRead(const QSet<QString>& ids, bool read)
{
    // Only a ready state has rows to change; in any other state the call does nothing.
    if (!m_state.isReady())
        return;
    Rows rows = *m_state.value();
    for (AppNotification& row : rows) {
        if (ids.contains(row.id))
            row.isRead = read;
    }
    // The edited copy goes back through setState, which is what notifies views and refills the row
    // model.
    setState(LoadState<Rows>::ready(std::move(rows)));
}

void NotificationsScreenViewModel::markReadLocally(const QSet<QString>& ids)
{
    if (ids.isEmpty() || !m_state.isReady())
        return;
    setRowsRead(ids, true);
    // The count is lowered by the number of ids passed, not by the rows found unread, and held at
    // zero. For example, 3 unread minus 5 ids gives 0.
    setUnreadCount(std::max<qint64>(0, m_unreadCount - ids.size()));
    m_setIconBadge(m_unreadCount);
}

// MARK: - Loading

Support::Task<void> NotificationsScreenViewModel::accountChanged(std::optional<QString> accountId)
{
    const std::optional<QString> previous = m_shownFor;
    m_shownFor = accountId;
    // While no account is recorded, whether on the first call or after a sign-out, a call only
    // records the new id. The same id again changes nothing.
    if (!previous || previous == accountId)
        co_return;
    // Raising the generation first makes every request still in flight for the old account drop
    // its answer.
    ++m_generation;
    setState(LoadState<Rows>::loading());
    setHasOlder(false);
    setUnreadCount(0);
    m_setIconBadge(0);
    co_await refresh();
}

Support::Task<void> NotificationsScreenViewModel::refresh()
{
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    const qint64 generation = m_generation;
    std::optional<Rows> page;
    try {
        page = co_await notifications->latest();
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown as the failed state below, without a message.
    }
    // An answer for a destroyed object or an earlier account is dropped, and so is the count
    // refresh that would follow it.
    if (!*alive || generation != m_generation)
        co_return;
    if (page) {
        // While mark-all-read runs, the new page is shown all read, so it cannot bring back unread
        // marks the user has just cleared.
        if (m_readingAll) {
            for (AppNotification& row : *page)
                row.isRead = true;
        }
        // With fullPageAbove at 49, a page of 50 rows sets hasOlder and a page of 49 does not.
        const bool full = page->size() > fullPageAbove;
        setState(page->isEmpty() ? LoadState<Rows>::empty() : LoadState<Rows>::ready(*page));
        setHasOlder(full);
    } else if (m_state.kind() == LoadKind::loading || m_state.kind() == LoadKind::empty) {
        setState(LoadState<Rows>::failed());
    }
    co_await refreshCount();
}

Support::Task<void> NotificationsScreenViewModel::refreshCount()
{
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    const qint64 generation = m_generation;
    // A missing count leaves the shown count and the badge as they are.
    const std::optional<qint64> count = co_await notifications->unreadCount();
    // A count from before an account switch, or one that would undo a running mark-all-read, is dropped.
    if (!*alive || !count || m_readingAll || generation != m_generation)
        co_return;
    setUnreadCount(*count);
    m_setIconBadge(*count);
}

Support::Task<void> NotificationsScreenViewModel::watch(Support::Duration interval, Support::CancelToken token)
{
    if (interval <= Support::Duration::zero())
        co_return;
    const auto alive = m_alive;
    const auto sleeper = m_sleeper;
    // The count is fetched once straight away, before the first wait.
    co_await refreshCount();
    // The loop ends when the token is cancelled during a sleep (through CancellationError) or
    // between polls, or when the object is destroyed.
    while (*alive && !token.isCancelled()) {
        try {
            co_await sleeper->sleep(interval, token);
        } catch (const Support::CancellationError&) {
            co_return;
        }
        if (!*alive || token.isCancelled())
            co_return;
        co_await refreshCount();
    }
}

bool NotificationsScreenViewModel::startWatching(Support::Duration interval)
{
    // Whether the interval is refused is decided by m_polling.start, and its answer is returned
    // unchanged.
    return m_polling.start(interval, [this](Support::Duration every, Support::CancelToken token) {
        return watch(every, token);
    });
}

void NotificationsScreenViewModel::startRefresh()
{
    Support::spawn(refresh());
}

Support::Task<void> NotificationsScreenViewModel::reached(AppNotification row)
{
    const Rows shown = list();
    // Only the last shown row triggers a load, and only one load runs at a time. Reaching any
    // other row, or reaching the last one while a load runs or when no older page remains, does
    // nothing.
    if (!m_hasOlder || m_isLoadingOlder || shown.isEmpty() || shown.last().id != row.id)
        co_return;
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    // Set before the await, so reaching the same row again while this load runs is refused by the
    // check above.
    setIsLoadingOlder(true);
    const qint64 generation = m_generation;
    std::optional<Rows> page;
    try {
        page = co_await notifications->older(row);
    } catch (...) {
        // A failure leaves `hasOlder` on, so reaching the last row again retries.
    }
    if (!*alive)
        co_return;
    // After an account switch the page belongs to the old account and is dropped, but the loading
    // flag is still cleared below.
    if (page && generation == m_generation) {
        Rows rows = list();
        // Rows already shown are skipped by id, so an older page that overlaps the current rows
        // adds no duplicates.
        QSet<QString> ids;
        ids.reserve(rows.size());
        for (const AppNotification& existing : rows)
            ids.insert(existing.id);
        for (const AppNotification& older : *page) {
            if (!ids.contains(older.id))
                rows.append(older);
        }
        setState(LoadState<Rows>::ready(std::move(rows)));
        setHasOlder(page->size() > fullPageAbove);
    }
    // Reached whether the page was appended, dropped or failed, so a later reach can load again.
    setIsLoadingOlder(false);
}

// MARK: - Changes

Support::Task<std::optional<Domain::DeepLink>> NotificationsScreenViewModel::open(AppNotification row)
{
    const auto notifications = m_notifications;
    const Rows shown = list();
    // unreadIds picks the ids to mark from the opened row and the shown rows, and they are shown
    // read before the use case is called.
    const QList<QString> unread = Domain::NotificationUseCasesImpl::unreadIds(row, shown);
    markReadLocally(QSet<QString>(unread.begin(), unread.end()));
    // The use case gets the rows as they were, so that it still sees the opened row unread.
    std::optional<Domain::DeepLink> destination = co_await notifications->open(row, shown);
    co_return destination;
}

void NotificationsScreenViewModel::readRows(const QString& memeId)
{
    const QString subject = AppNotification::memeSubject(memeId);
    QSet<QString> ids;
    for (const AppNotification& row : list()) {
        // Only unread rows are collected, so markReadLocally lowers the count by exactly the rows
        // it changes.
        if (!row.isRead && row.subject() == subject)
            ids.insert(row.id);
    }
    markReadLocally(ids);
}

Support::Task<void> NotificationsScreenViewModel::deleteRows(QSet<QString> ids)
{
    if (ids.isEmpty() || !m_state.isReady())
        co_return;
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    const qint64 generation = m_generation;
    // The full list is kept so that a failed delete restores it exactly, order included.
    const Rows before = *m_state.value();
    Rows doomed;
    Rows remaining;
    // Only the unread rows being deleted lower the count. For example, deleting 3 rows of which 1
    // is unread takes 5 down to 4.
    qint64 unreadDoomed = 0;
    for (const AppNotification& row : before) {
        if (ids.contains(row.id)) {
            doomed.append(row);
            if (!row.isRead)
                ++unreadDoomed;
        } else {
            remaining.append(row);
        }
    }
    // Deleting every shown row makes the state empty rather than a ready list with no rows.
    setState(remaining.isEmpty() ? LoadState<Rows>::empty() : LoadState<Rows>::ready(remaining));
    setUnreadCount(std::max<qint64>(0, m_unreadCount - unreadDoomed));
    m_setIconBadge(m_unreadCount);

    bool deleted = false;
    try {
        co_await notifications->deleteNotifications(doomed);
        deleted = true;
    } catch (...) {
    }
    // The rows of an account the screen no longer shows are not brought back.
    if (!*alive || deleted || generation != m_generation)
        co_return;
    setState(LoadState<Rows>::ready(before));
    // The count is raised by the same number it was lowered, on top of any change made in the
    // meantime.
    setUnreadCount(m_unreadCount + unreadDoomed);
    m_setIconBadge(m_unreadCount);
    setFailure(Support::Localization::text("Couldn't delete them. Try again."));
}

Support::Task<void> NotificationsScreenViewModel::markAllRead()
{
    // A second call while one is running returns at once.
    if (m_readingAll)
        co_return;
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    const qint64 generation = m_generation;
    // Set before any change, so refreshes and count polls that finish in the meantime see it.
    m_readingAll = true;
    QSet<QString> wereUnread;
    for (const AppNotification& row : list()) {
        if (!row.isRead)
            wereUnread.insert(row.id);
    }
    // Kept so that a refusal restores exactly this number; count polls that finish meanwhile are
    // dropped while m_readingAll is set.
    const qint64 countBefore = m_unreadCount;
    setRowsRead(wereUnread, true);
    setUnreadCount(0);
    m_setIconBadge(0);

    bool marked = false;
    try {
        co_await notifications->markAllRead();
        marked = true;
    } catch (...) {
    }
    if (!*alive)
        co_return;
    // A refusal for an account the screen no longer shows changes nothing of the new account's rows.
    if (!marked && generation == m_generation) {
        // Only the rows that were unread before the call are turned back unread.
        setRowsRead(wereUnread, false);
        setUnreadCount(countBefore);
        m_setIconBadge(countBefore);
        setFailure(Support::Localization::text("Couldn't mark them read."));
    }
    // Cleared whether the marking succeeded or failed, so a later call can run again.
    m_readingAll = false;
}

void NotificationsScreenViewModel::startMarkAllRead()
{
    Support::spawn(markAllRead());
}

} // namespace Presentation

/*
 * Backs one chat's info screen: it loads the viewer and members, and runs each edit through
 * `change`, which turns `isWorking` on, adopts the chat the use cases return and shows a failure
 * otherwise. Each coroutine copies `m_alive` before suspending and checks it after, so answers
 * arriving once the destructor has cleared it are dropped. Steps that answer no chat (adding
 * members, muting) are wrapped to hand one back, and adding or removing reloads the members
 * afterwards. The `start…` methods spawn these tasks for QML, resolving rows to members first.
 */
#include "Presentation/Chat/ChatInfoViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

namespace Presentation {

using Domain::ChatThread;
using Support::Observation::assign;

ChatInfoViewModel::ChatInfoViewModel(ChatThread thread, std::shared_ptr<Domain::ChatUseCases> chats,
                                     std::shared_ptr<Domain::InboxUseCases> inbox, QObject* parent)
    : QObject(parent), m_chats(std::move(chats)), m_inbox(std::move(inbox)), m_thread(std::move(thread)),
      m_name(m_thread.name.value_or(QString()))
{
    // `isOwner`, `canEdit` and `isMuted` all read both the thread and the viewer id, so a change
    // of either announces `ownershipChanged`.
    Support::Observation::derive(this, {&ChatInfoViewModel::threadChanged, &ChatInfoViewModel::viewerIdChanged},
                                 &ChatInfoViewModel::ownershipChanged);
}

// Pending coroutines share this flag and stop touching the object once it is false.
ChatInfoViewModel::~ChatInfoViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void ChatInfoViewModel::setName(const QString& name)
{
    assign(this, m_name, name, &ChatInfoViewModel::nameChanged);
}

void ChatInfoViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &ChatInfoViewModel::failureChanged);
}

void ChatInfoViewModel::setThread(const ChatThread& thread)
{
    assign(this, m_thread, thread, &ChatInfoViewModel::threadChanged);
}

void ChatInfoViewModel::setParticipants(LoadState<Members> participants)
{
    assign(this, m_participants, std::move(participants), &ChatInfoViewModel::participantsChanged);
}

void ChatInfoViewModel::setViewerId(const std::optional<QString>& id)
{
    assign(this, m_viewerId, id, &ChatInfoViewModel::viewerIdChanged);
}

void ChatInfoViewModel::setIsWorking(bool value)
{
    assign(this, m_isWorking, value, &ChatInfoViewModel::isWorkingChanged);
}

bool ChatInfoViewModel::isOwner() const
{
    return m_viewerId && m_thread.ownerId && *m_viewerId == *m_thread.ownerId;
}

bool ChatInfoViewModel::canEdit() const
{
    return isOwner() && m_thread.isGroup();
}

bool ChatInfoViewModel::isMuted() const
{
    return m_thread.isMuted(m_viewerId);
}

QVariant ChatInfoViewModel::viewerIdForView() const
{
    return optionalTextForView(m_viewerId);
}

QVariant ChatInfoViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

QVariantList ChatInfoViewModel::membersForView() const
{
    QVariantList rows;
    // Any state without a ready list shows no rows.
    for (const Domain::ChatParticipant& member : m_participants.value().value_or(Members{})) {
        rows.append(QVariantMap{{QStringLiteral("accountId"), member.account.id},
                                {QStringLiteral("username"), optionalTextForView(member.account.username)},
                                {QStringLiteral("isMuted"), member.isMuted}});
    }
    return rows;
}

void ChatInfoViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

// MARK: - Loading

Support::Task<void> ChatInfoViewModel::onAppear()
{
    // Copied before the first suspension because `this` may be gone when the coroutine resumes.
    const auto alive = m_alive;
    const auto chats = m_chats;
    const std::optional<Domain::Account> viewer = co_await chats->viewer();
    if (!*alive)
        co_return;
    setViewerId(viewer ? std::optional<QString>(viewer->id) : std::nullopt);
    std::optional<Members> members;
    try {
        // A cancellation leaves the shown state as it is; any other error leaves `members` empty
        // and is shown as failed.
        members = co_await chats->participants(m_thread);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown as the failed state, also in place of a list shown before.
    }
    if (!*alive)
        co_return;
    // An empty answer gets its own state, distinct from a failed load.
    if (!members)
        setParticipants(LoadState<Members>::failed());
    else
        setParticipants(members->isEmpty() ? LoadState<Members>::empty() : LoadState<Members>::ready(*members));
}

// MARK: - Changes

Support::Task<void> ChatInfoViewModel::change(const char* failureText, Support::Task<ChatThread> step)
{
    const auto alive = m_alive;
    setIsWorking(true);
    std::optional<ChatThread> changed;
    std::exception_ptr failure;
    try {
        // The error is caught instead of propagated so that `isWorking` is reset below.
        changed = co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (changed) {
        setThread(*changed);
        // The name field is reset to the chat's answered name, discarding any edit not yet sent.
        setName(m_thread.name.value_or(QString()));
        m_onChange(m_thread);
    } else if (!Support::isCancellation(failure)) {
        std::optional<QString> reason;
        try {
            // Rethrown only to inspect the type: a `Support::Error` may carry the server's reason,
            // anything else falls back to the localized `failureText`.
            std::rethrow_exception(failure);
        } catch (const Support::Error& error) {
            reason = error.serverReason();
        } catch (...) {
        }
        setFailure(reason ? *reason : Support::Localization::text(failureText));
    }
    setIsWorking(false);
}

Support::Task<void> ChatInfoViewModel::rename()
{
    // Only the trimmed text is compared, so " Team " typed over "Team" makes no call.
    const QString typed = Support::Text::trimmedWhitespace(m_name);
    if (typed == m_thread.name.value_or(QString()))
        co_return;
    co_await change("Couldn't rename it.", m_chats->rename(m_thread, m_name));
}

Support::Task<void> ChatInfoViewModel::setPhoto(std::optional<QByteArray> jpeg)
{
    co_await change("Couldn't change the photo.", m_chats->setPhoto(std::move(jpeg), m_thread));
}

// The add call answers no chat, so the unchanged thread, taken by value to outlive suspension, is
// handed back for `change` to adopt.
Support::Task<ChatThread> ChatInfoViewModel::addStep(QList<Domain::Account> accounts, ChatThread thread)
{
    const auto chats = m_chats;
    co_await chats->add(std::move(accounts), thread);
    co_return thread;
}

Support::Task<void> ChatInfoViewModel::add(QList<Domain::Account> accounts)
{
    const auto alive = m_alive;
    co_await change("Couldn't add them.", addStep(std::move(accounts), m_thread));
    // Reloads the members whether or not the add succeeded.
    if (*alive)
        co_await onAppear();
}

Support::Task<void> ChatInfoViewModel::makeOwner(Domain::Account account)
{
    co_await change("Couldn't hand it over.", m_chats->makeOwner(std::move(account), m_thread));
}

Support::Task<void> ChatInfoViewModel::remove(Domain::Account account)
{
    const auto alive = m_alive;
    co_await change("Couldn't take them out.", m_chats->remove(std::move(account), m_thread));
    if (*alive)
        co_await onAppear();
}

// Marks the viewer's own entry in the copied thread only after the server took it, so `isMuted`,
// which reads the participants, follows once `change` adopts this thread.
Support::Task<ChatThread> ChatInfoViewModel::muteStep(bool muted, ChatThread thread, std::optional<QString> viewerId)
{
    const auto inbox = m_inbox;
    co_await inbox->setMuted(muted, thread);
    if (viewerId) {
        for (Domain::ChatParticipant& member : thread.participants) {
            if (member.account.id == *viewerId) {
                member.isMuted = muted;
                break;
            }
        }
    }
    co_return thread;
}

Support::Task<void> ChatInfoViewModel::setMuted(bool muted)
{
    co_await change("Couldn't change that.", muteStep(muted, m_thread, m_viewerId));
}

Support::Task<void> ChatInfoViewModel::leave()
{
    const auto alive = m_alive;
    const auto chats = m_chats;
    // The outcome holds success or the failure, so no exception escapes here.
    const Support::Outcome outcome = co_await Support::outcomeOf(chats->leave(m_thread));
    if (!*alive || Support::isCancellation(outcome.failure))
        co_return;
    // Leaving only sets `hasLeft`; `onChange` is not called.
    if (outcome.succeeded())
        assign(this, m_hasLeft, true, &ChatInfoViewModel::hasLeftChanged);
    else
        setFailure(Support::Localization::text("Couldn't leave the group."));
}

// MARK: - QML

std::optional<Domain::Account> ChatInfoViewModel::memberAt(int row) const
{
    // A row outside the shown list resolves to none, and the `start…` callers then do nothing.
    const Members members = m_participants.value().value_or(Members{});
    if (row < 0 || row >= members.size())
        return std::nullopt;
    return members[row].account;
}

void ChatInfoViewModel::startAppear()
{
    Support::spawn(onAppear());
}

void ChatInfoViewModel::startRename()
{
    Support::spawn(rename());
}

void ChatInfoViewModel::startClearPhoto()
{
    Support::spawn(setPhoto(std::nullopt));
}

void ChatInfoViewModel::startSetMuted(bool muted)
{
    Support::spawn(setMuted(muted));
}

void ChatInfoViewModel::startLeave()
{
    Support::spawn(leave());
}

void ChatInfoViewModel::startMakeOwner(int row)
{
    if (const std::optional<Domain::Account> member = memberAt(row))
        Support::spawn(makeOwner(*member));
}

void ChatInfoViewModel::startRemove(int row)
{
    if (const std::optional<Domain::Account> member = memberAt(row))
        Support::spawn(remove(*member));
}

} // namespace Presentation

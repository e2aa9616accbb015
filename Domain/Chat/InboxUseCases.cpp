/*
 * Implements the inbox operations, mostly by passing calls straight to the chat repository;
 * `viewer`, `chat`, `people` and `setUnread` add logic and read the session afresh each time. Each
 * coroutine first copies the shared pointers it needs into locals, so the repository and session
 * store stay alive across its suspensions without touching the object's members again.
 */
#include "Domain/Chat/InboxUseCases.h"

#include "Domain/Chat/ChatError.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Domain {

InboxUseCasesImpl::InboxUseCasesImpl(std::shared_ptr<ChatRepository> repository,
                                     std::shared_ptr<SessionRepository> sessions)
    : m_repository(std::move(repository)), m_sessions(std::move(sessions))
{
}

Support::Task<std::optional<Account>> InboxUseCasesImpl::viewer()
{
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    // The session's account is already optional, so a signed-out session gives none.
    co_return std::optional<Account>(session.account);
}

Support::Task<ChatThreadPage> InboxUseCasesImpl::threads(std::optional<QString> before)
{
    auto repository = m_repository;
    co_return co_await repository->threads(before);
}

Support::Task<QList<ChatThread>> InboxUseCasesImpl::cachedThreads()
{
    auto repository = m_repository;
    co_return co_await repository->cachedThreads();
}

Support::Task<std::optional<ChatThread>> InboxUseCasesImpl::thread(QString id)
{
    auto repository = m_repository;
    co_return co_await repository->thread(id);
}

Support::Task<QList<ChatThread>> InboxUseCasesImpl::invites()
{
    auto repository = m_repository;
    co_return co_await repository->invites();
}

Support::Task<QList<ChatThread>> InboxUseCasesImpl::publicThreads()
{
    auto repository = m_repository;
    co_return co_await repository->publicThreads();
}

Support::Task<QList<ChatThread>> InboxUseCasesImpl::cachedPublicThreads()
{
    auto repository = m_repository;
    co_return co_await repository->cachedPublicThreads();
}

Support::Task<void> InboxUseCasesImpl::answer(ChatThread thread, bool accept)
{
    auto repository = m_repository;
    co_await repository->answerInvite(thread.id, accept);
}

Support::Task<ChatThread> InboxUseCasesImpl::chat(QList<Account> accounts)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    QStringList ids;
    // Example: accounts [viewer, B, B, C] give ids [B, C]; the viewer is skipped and each repeat
    // is kept once, in first-seen order.
    for (const Account& account : accounts) {
        if (session.account && account.id == session.account->id)
            continue;
        if (!ids.contains(account.id))
            ids.append(account.id);
    }
    // Raised before the repository is asked, when the list was empty or held only the viewer.
    if (ids.isEmpty())
        throw ChatError(ChatError::Kind::noOneToChatWith);
    // A group includes its creator; a direct chat names the other person alone.
    if (ids.size() >= 2 && session.account)
        ids.append(session.account->id);
    co_return co_await repository->startChat(ids);
}

Support::Task<void> InboxUseCasesImpl::archive(ChatThread thread)
{
    auto repository = m_repository;
    co_await repository->archive(thread.id);
}

Support::Task<void> InboxUseCasesImpl::setMuted(bool muted, ChatThread thread)
{
    auto repository = m_repository;
    co_await repository->setMuted(muted, thread.id);
}

Support::Task<void> InboxUseCasesImpl::setPinned(bool pinned, ChatThread thread)
{
    auto repository = m_repository;
    co_await repository->setPinned(pinned, thread.id);
}

Support::Task<QList<Account>> InboxUseCasesImpl::people(QString query)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    // Seeding the set with the viewer's id keeps the viewer out of the results; the same set then
    // drops any id the server repeats, keeping its first place.
    QSet<QString> seen{session.account ? session.account->id : QString()};
    // Only the trimmed query reaches the server.
    const QString trimmed = Support::Text::trimmedWhitespace(query);
    const QList<Account> offered = co_await repository->messagingList(trimmed);
    QList<Account> result;
    for (const Account& account : offered) {
        if (seen.contains(account.id))
            continue;
        seen.insert(account.id);
        result.append(account);
    }
    co_return result;
}

Support::Task<QSet<QString>> InboxUseCasesImpl::unreadMarks()
{
    auto repository = m_repository;
    co_return co_await repository->unreadMarks();
}

Support::Task<void> InboxUseCasesImpl::setUnread(bool unread, ChatThread thread)
{
    auto repository = m_repository;
    // The local mark is always set first; the server call follows only when marking read while the
    // latest message is still unread. A thread whose latest message is already read only loses its
    // local mark.
    co_await repository->setUnreadMark(unread, thread.id);
    // Marking unread is the device's alone; the server hears of a read only when it missed one.
    if (!unread && thread.latestMessage && !thread.latestMessage->isRead)
        co_await repository->markRead(thread.id);
}

} // namespace Domain

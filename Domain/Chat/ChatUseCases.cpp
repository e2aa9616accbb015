/*
 * Implements the chat actions the screens call. Actions with rules check them on the device (empty
 * messages or memes, unoffered reactions, pin, delete and owner rights) and throw a ChatError
 * before the repository is touched. Group changes return the thread updated locally instead of
 * refetched. Sending vets every web link with the server first and, once the message is stored,
 * posts a notification request whose body pushBody builds. Coroutines copy the shared
 * collaborators into locals, or pass them by value to the helpers, before their first suspension,
 * so the frame keeps them alive and no member is read after resuming.
 */
#include "Domain/Chat/ChatUseCases.h"

#include "Domain/Chat/ChatError.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Domain {

ChatUseCasesImpl::ChatUseCasesImpl(std::shared_ptr<ChatRepository> repository,
                                   std::shared_ptr<SessionRepository> sessions,
                                   std::shared_ptr<NotificationRequesting> notifications, AppWeb web)
    : m_repository(std::move(repository))
    , m_sessions(std::move(sessions))
    , m_notifications(std::move(notifications))
    , m_web(std::move(web))
{
}

// Builds "@name: text", naming the group in between for private threads. Three or more people
// unnamed give "@u to your group: hi", two people with the name Team give "@u to Team: hi", and a
// public room gives "@u: hi". A missing username leaves just "@".
QString ChatUseCasesImpl::pushBody(const std::optional<QString>& username, const QString& text,
                                   const ChatThread& thread)
{
    QString group;
    if (!thread.isPublic) {
        if (thread.people().size() >= 3)
            group = QStringLiteral(" to ") + thread.name.value_or(QStringLiteral("your group"));
        else if (thread.name)
            group = QStringLiteral(" to ") + *thread.name;
    }
    return u'@' + username.value_or(QString()) + group + QStringLiteral(": ") + text;
}

// Authors may delete their own messages; moderators and admins may delete any. Without a viewer
// nothing may be deleted.
bool ChatUseCasesImpl::canDelete(const std::optional<Account>& viewer, const ChatMessage& message)
{
    return viewer && (message.authorId == viewer->id || viewer->isModerator || viewer->isAdmin());
}

Support::Task<void> ChatUseCasesImpl::announce(std::shared_ptr<SessionRepository> sessions,
                                               std::shared_ptr<NotificationRequesting> notifications,
                                               ChatMessage stored, ChatThread thread)
{
    // The sender's username comes from the restored session, not from the stored message's author.
    const Session session = co_await sessions->restore();
    std::optional<QString> username;
    if (session.account)
        username = session.account->username;
    // Posted only after the message is stored, so a refused or failed send announces nothing.
    notifications->post(
        NotificationRequest{NotificationRequest::Message{thread.id, pushBody(username, stored.text, thread)}});
}

Support::Task<std::optional<Account>> ChatUseCasesImpl::viewer()
{
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    co_return std::optional<Account>(session.account);
}

Support::Task<QList<ChatMessage>> ChatUseCasesImpl::cachedMessages(ChatThread thread)
{
    auto repository = m_repository;
    co_return co_await repository->cachedMessages(thread.id);
}

Support::Task<QString> ChatUseCasesImpl::draft(ChatThread thread)
{
    auto repository = m_repository;
    co_return co_await repository->draft(thread.id);
}

Support::Task<void> ChatUseCasesImpl::saveDraft(QString text, ChatThread thread)
{
    auto repository = m_repository;
    // What the user typed around the words stays; a blank draft clears.
    const QString kept = Support::Text::isBlank(text) ? QString() : text;
    co_await repository->saveDraft(kept, thread.id);
}

Support::Task<MessagePage> ChatUseCasesImpl::latest(ChatThread thread)
{
    auto repository = m_repository;
    // Private threads are read once, and any failure passes on.
    if (!thread.isPublic)
        co_return co_await repository->messages(thread.id, std::nullopt);
    try {
        co_return co_await repository->messages(thread.id, std::nullopt);
    } catch (const Support::Error&) {
        // A public room the server no longer counts the viewer in: join anew and read once more; the first
        // failure is dropped.
    }
    // Errors from the rejoin or the second read reach the caller; exceptions that are not
    // Support::Error skip the retry.
    co_await repository->join(thread.id, true);
    co_return co_await repository->messages(thread.id, std::nullopt);
}

Support::Task<MessagePage> ChatUseCasesImpl::older(ChatMessage than, ChatThread thread)
{
    auto repository = m_repository;
    // The message's id is the cursor: the page holds the messages before it.
    co_return co_await repository->messages(thread.id, than.id);
}

Support::Task<QList<ChatMessage>> ChatUseCasesImpl::newer(ChatMessage than, ChatThread thread)
{
    auto repository = m_repository;
    co_return co_await repository->messagesNewerThan(thread.id, than.id);
}

Support::Task<ChatMessage> ChatUseCasesImpl::send(QString text, ChatThread thread,
                                                  std::optional<ChatMessage> replyingTo)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    auto notifications = m_notifications;
    const AppWeb web = m_web;

    // Only the trimmed text is vetted and sent; whitespace-only text fails as empty before any
    // server call.
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        throw ChatError(ChatError::Kind::empty);

    // Every web link is vetted by the server, one at a time, before anything is sent. The scheme is compared
    // without regard to letter case, so "HTTPS://…" is vetted like "https://…".
    const QList<CommentText::Run> runs = CommentText::runs(trimmed, web);
    for (const CommentText::Run& run : runs) {
        const auto* link = std::get_if<CommentText::Link>(&run.value);
        if (!link || !Support::Text::lowercased(link->url.scheme()).startsWith(u"http"))
            continue;
        const QUrl url = link->url;
        // Links are vetted one after another; the first refused one stops the send with the
        // server's reason, and later links are never asked about.
        const std::optional<QString> problem = co_await repository->linkProblem(url);
        if (problem)
            throw ChatError::blockedLink(*problem);
    }

    // Mention ranges are taken from the trimmed text, the one actually sent, so they line up with
    // what the server stores.
    const QList<CommentText::MentionRange> ranges = CommentText::mentionRanges(trimmed);
    std::optional<QString> replyId;
    if (replyingTo)
        replyId = replyingTo->id;
    ChatMessage stored = co_await repository->send(trimmed, ranges, thread.id, replyId);
    // When the server's answer lacks the quote, it is rebuilt locally from the message replied to.
    if (!stored.replyTo && replyingTo)
        stored.replyTo = MessageQuote::of(*replyingTo);

    co_await announce(sessions, notifications, stored, thread);
    co_return stored;
}

Support::Task<QList<MessageReaction>> ChatUseCasesImpl::react(std::optional<QString> emoji, ChatMessage message)
{
    auto repository = m_repository;
    // No emoji takes the reaction away and needs no check; an emoji outside the offered set fails
    // as empty.
    if (emoji && !MessageReaction::isOffered(*emoji))
        throw ChatError(ChatError::Kind::empty);
    co_return co_await repository->react(emoji, message.id);
}

Support::Task<ReactionUpdates> ChatUseCasesImpl::reactionUpdates(ChatThread thread, Support::Date since)
{
    auto repository = m_repository;
    co_return co_await repository->reactionUpdates(thread.id, since);
}

// Sends the text as is: no trimming, no link vetting, no mentions and no reply, then announces it
// like any other message. Memes, uploaded photos and GIFs go through here with text the app makes
// itself.
Support::Task<ChatMessage> ChatUseCasesImpl::sendPlain(std::shared_ptr<ChatRepository> repository,
                                                       std::shared_ptr<SessionRepository> sessions,
                                                       std::shared_ptr<NotificationRequesting> notifications,
                                                       QString text, ChatThread thread)
{
    const QList<CommentText::MentionRange> noRanges;
    ChatMessage stored = co_await repository->send(text, noRanges, thread.id, std::nullopt);
    co_await announce(sessions, notifications, stored, thread);
    co_return stored;
}

Support::Task<ChatMessage> ChatUseCasesImpl::send(FeedMeme meme, ChatThread thread)
{
    if (meme.id.isEmpty())
        throw ChatError(ChatError::Kind::empty);
    // The older share host's plain-http link, which every reader turns back into a link to the meme.
    co_return co_await sendPlain(m_repository, m_sessions, m_notifications, m_web.chatMemeToken(meme.id),
                                 std::move(thread));
}

Support::Task<ChatMessage> ChatUseCasesImpl::sendPhoto(QByteArray jpeg, ChatThread thread)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    auto notifications = m_notifications;
    // The picture is uploaded first; its address, fully encoded, becomes the message text, and a
    // failed upload sends nothing.
    const QUrl uploaded = co_await repository->uploadPicture(jpeg);
    co_return co_await sendPlain(repository, sessions, notifications, uploaded.toString(QUrl::FullyEncoded),
                                 std::move(thread));
}

Support::Task<ChatMessage> ChatUseCasesImpl::sendGIF(QUrl url, ChatThread thread)
{
    co_return co_await sendPlain(m_repository, m_sessions, m_notifications, url.toString(QUrl::FullyEncoded),
                                 std::move(thread));
}

Support::Task<void> ChatUseCasesImpl::markRead(ChatThread thread)
{
    auto repository = m_repository;
    co_await repository->markRead(thread.id);
}

Support::Task<void> ChatUseCasesImpl::join(ChatThread thread)
{
    if (!thread.isPublic)
        co_return;
    auto repository = m_repository;
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    if (session.account) {
        // A viewer already listed as a participant needs no join; without a signed-in account the
        // join is always requested.
        for (const ChatParticipant& participant : thread.participants) {
            if (participant.id() == session.account->id)
                co_return;
        }
    }
    // False marks a first join, not the retry that latest makes.
    co_await repository->join(thread.id, false);
}

Support::Task<void> ChatUseCasesImpl::pin(std::optional<ChatMessage> message, ChatThread thread)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    // Rights are checked against the restored session's account, not against a viewer passed in.
    if (!thread.canPin(session.account))
        throw ChatError(ChatError::Kind::notAllowed);
    std::optional<QString> messageId;
    if (message)
        messageId = message->id;
    co_await repository->pin(messageId, thread.id);
}

Support::Task<void> ChatUseCasesImpl::deleteMessage(ChatMessage message)
{
    auto repository = m_repository;
    auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    if (!canDelete(session.account, message))
        throw ChatError(ChatError::Kind::notAllowed);
    co_await repository->deleteMessage(message.id);
}

Support::Task<QList<ChatParticipant>> ChatUseCasesImpl::participants(ChatThread thread)
{
    auto repository = m_repository;
    co_return co_await repository->participants(thread.id);
}

Support::Task<void> ChatUseCasesImpl::add(QList<Account> accounts, ChatThread thread)
{
    auto repository = m_repository;
    // Accounts already listed in the thread are dropped; when none remain, no request is made.
    QSet<QString> members;
    for (const ChatParticipant& participant : thread.participants)
        members.insert(participant.id());
    QStringList ids;
    for (const Account& account : accounts) {
        if (!members.contains(account.id))
            ids.append(account.id);
    }
    if (ids.isEmpty())
        co_return;
    co_await repository->addParticipants(ids, thread.id);
}

Support::Task<void> ChatUseCasesImpl::leave(ChatThread thread)
{
    auto repository = m_repository;
    co_await repository->leave(thread.id);
}

Support::Task<Account> ChatUseCasesImpl::requireOwner(std::shared_ptr<SessionRepository> sessions,
                                                       std::optional<QString> ownerId)
{
    const Session session = co_await sessions->restore();
    // Being signed out, an ownerless thread or another owner all fail as notAllowed; the viewer's
    // account is returned for callers that need it.
    if (!session.account || !ownerId || *ownerId != session.account->id)
        throw ChatError(ChatError::Kind::notAllowed);
    co_return Account(*session.account);
}

Support::Task<ChatThread> ChatUseCasesImpl::rename(ChatThread thread, QString name)
{
    auto repository = m_repository;
    // The owner check comes first, so a non-owner triggers no server call.
    co_await requireOwner(m_sessions, thread.ownerId);
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(name);
    std::optional<QString> newName;
    // A name that is blank after trimming clears it; otherwise the trimmed name is stored.
    if (!trimmed.isEmpty())
        newName = trimmed;
    co_await repository->rename(thread.id, newName);
    // The returned thread is the caller's copy updated locally, not refetched.
    thread.name = newName;
    co_return thread;
}

Support::Task<ChatThread> ChatUseCasesImpl::setPhoto(std::optional<QByteArray> jpeg, ChatThread thread)
{
    auto repository = m_repository;
    co_await requireOwner(m_sessions, thread.ownerId);
    const std::optional<QUrl> photo = co_await repository->setPhoto(jpeg, thread.id);
    // Set to the server's answer, which is none after a removal.
    thread.imageURL = photo;
    co_return thread;
}

Support::Task<ChatThread> ChatUseCasesImpl::makeOwner(Account account, ChatThread thread)
{
    auto repository = m_repository;
    co_await requireOwner(m_sessions, thread.ownerId);
    co_await repository->makeOwner(account.id, thread.id);
    // The viewer stops being owner in the returned copy, so later owner checks on it fail.
    thread.ownerId = account.id;
    co_return thread;
}

Support::Task<ChatThread> ChatUseCasesImpl::remove(Account account, ChatThread thread)
{
    auto repository = m_repository;
    const Account viewer = co_await requireOwner(m_sessions, thread.ownerId);
    // Only groups lose members, and the owner cannot remove themselves this way.
    if (!thread.isGroup() || account.id == viewer.id)
        throw ChatError(ChatError::Kind::notAllowed);
    co_await repository->remove(account.id, thread.id);
    const QString removed = account.id;
    thread.participants.removeIf([&removed](const ChatParticipant& participant) { return participant.id() == removed; });
    co_return thread;
}

} // namespace Domain

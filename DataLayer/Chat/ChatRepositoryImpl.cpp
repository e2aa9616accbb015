/*
 * Implements the domain chat repository on top of a ChatWebService for requests, a ChatCache for
 * raw answers, the two settings stores for drafts and unread marks, and the credentials store for
 * the viewer's account id. Most operations copy the web service (and the cache) into locals before
 * their first co_await, read the viewer's id, send one request, then turn the wire records into
 * domain values with the ChatMapping functions. Posts about one thread go through threadAction,
 * which adds "thread_id" and "account_id" to the operation's own fields. Cached lists are written
 * as the raw answer bytes only after that answer mapped without throwing. cachedThreadList and
 * cachedMessages read them back and turn a missing viewer, a missing entry or an APIError into an
 * empty list.
 */
#include "DataLayer/Chat/ChatRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Chat/ChatMapping.h"
#include "DataLayer/Creation/SecureURL.h"

#include <cmath>
#include <limits>

namespace DataLayer {

// The unread marks and the drafts get the same suites and the same suite name, so both live in one
// settings suite.
ChatRepositoryImpl::ChatRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                       std::optional<QString> cacheDirectory, Platform::SettingsSuites suites,
                                       std::optional<QString> marksSuite)
    : m_web(std::move(api)),
      m_credentials(std::move(credentials)),
      m_cache(std::move(cacheDirectory)),
      m_marks(suites, marksSuite),
      m_drafts(suites, marksSuite)
{
}

// Converts a Date to whole seconds for the reaction request, so the server and mapReactionUpdates
// see the same integer.
qint64 ChatRepositoryImpl::unixSeconds(Support::Date moment)
{
    // std::trunc rounds toward zero, so 12.9 gives 12 and -1.7 gives -1, not -2.
    const double seconds = std::trunc(moment.unixSeconds());
    // NaN would make the range checks below false and the cast undefined, so it maps to 0.
    if (std::isnan(seconds))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it is held at the largest value.
    if (seconds >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    // -2^63 is exactly qint64's minimum, so equality maps there too, and anything lower is
    // clamped.
    if (seconds <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // The value here is already integral and inside the range, so the cast is exact; for example
    // 1700000000.6 gives 1700000000.
    return qint64(seconds);
}

// The viewer is required, so a signed-out call throws before anything is posted. The two standard
// fields are inserted after the caller's fields.
Support::Task<void> ChatRepositoryImpl::threadAction(QString path, QString threadId, APIRequest::Body fields)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    fields.insert(QStringLiteral("thread_id"), threadId);
    fields.insert(QStringLiteral("account_id"), viewer);
    co_await web.postAction(path, fields);
}

// `before` is the cursor from an earlier page. The cursor for the next page comes from the
// envelope's status through InboxPageDTO::cursor.
Support::Task<Domain::ChatThreadPage> ChatRepositoryImpl::threads(std::optional<QString> before)
{
    const ChatWebService web = m_web;
    const ChatCache cache = m_cache;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await web.threads(viewer, before);
    // decodeAcceptedEnvelope throws on an unreadable or rejected answer, so nothing is cached in
    // that case.
    const EnvelopeDTO<ThreadListDTO> envelope = decodeAcceptedEnvelope<ThreadListDTO>(answer);
    Domain::ChatThreadPage page{mapChatThreads(envelope.data, viewer), InboxPageDTO::cursor(envelope.status)};
    // Only the first page is written, so the stored entry under threadsKey always holds the newest
    // inbox page and never an older page.
    if (!before)
        cache.write(answer, ChatCache::threadsKey, viewer);
    co_return page;
}

// Uses accountIdOf rather than requiredAccountId, so being signed out gives an empty list instead
// of an error. Entries are read per viewer.
QList<Domain::ChatThread> ChatRepositoryImpl::cachedThreadList(const QString& key) const
{
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    if (!viewer)
        return {};
    const std::optional<QByteArray> stored = m_cache.read(key, *viewer);
    if (!stored)
        return {};
    // Only APIError is caught: a stored answer that no longer decodes counts as having no cache.
    try {
        return mapThreadList(*stored, viewer);
    } catch (const APIError&) {
        return {};
    }
}

Support::Task<QList<Domain::ChatThread>> ChatRepositoryImpl::cachedThreads()
{
    co_return cachedThreadList(ChatCache::threadsKey);
}

// Returns none in two cases: the web service saw a refused status, or mapChatThread found no
// usable id in the record.
Support::Task<std::optional<Domain::ChatThread>> ChatRepositoryImpl::thread(QString id)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const std::optional<ThreadDTO> record = co_await web.thread(viewer, id);
    if (!record)
        co_return std::nullopt;
    co_return mapChatThread(*record, viewer);
}

// The answer is mapped before it is written, so an answer that throws while decoding is never
// cached under publicKey.
Support::Task<QList<Domain::ChatThread>> ChatRepositoryImpl::publicThreads()
{
    const ChatWebService web = m_web;
    const ChatCache cache = m_cache;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await web.publicThreads(viewer);
    QList<Domain::ChatThread> threads = mapThreadList(answer, viewer);
    cache.write(answer, ChatCache::publicKey, viewer);
    co_return threads;
}

Support::Task<QList<Domain::ChatThread>> ChatRepositoryImpl::cachedPublicThreads()
{
    co_return cachedThreadList(ChatCache::publicKey);
}

// Invites are neither cached nor paged. Records that do not map to a thread are dropped and the
// rest keep their order.
Support::Task<QList<Domain::ChatThread>> ChatRepositoryImpl::invites()
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QString path = QStringLiteral("messaging/threads/invites.php");
    const QList<ThreadDTO> records = co_await web.threadList(path, viewer, std::nullopt);
    QList<Domain::ChatThread> threads;
    for (const ThreadDTO& record : records) {
        if (std::optional<Domain::ChatThread> thread = mapChatThread(record, viewer))
            threads.append(std::move(*thread));
    }
    co_return threads;
}

// Unlike thread(), a record without a usable id is an error here, because the caller needs the new
// chat back.
Support::Task<Domain::ChatThread> ChatRepositoryImpl::startChat(QStringList accountIds)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const ThreadDTO record = co_await web.startChat(viewer, accountIds);
    std::optional<Domain::ChatThread> thread = mapChatThread(record, viewer);
    if (!thread)
        throw APIError::decoding(chatWithoutId);
    co_return *thread;
}

// Sends only the two threadAction fields.
Support::Task<void> ChatRepositoryImpl::archive(QString threadId)
{
    const QString path = QStringLiteral("messaging/threads/archive.php");
    co_await threadAction(path, threadId, APIRequest::Body());
}

// Goes through the web service's own mute request rather than threadAction, with the viewer and
// thread as query fields.
Support::Task<void> ChatRepositoryImpl::setMuted(bool muted, QString threadId)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    co_await web.setMuted(muted, viewer, threadId);
}

// "should_pin" goes as a JSON boolean next to the thread and viewer fields.
Support::Task<void> ChatRepositoryImpl::setPinned(bool pinned, QString threadId)
{
    APIRequest::Body fields{{QStringLiteral("should_pin"), pinned}};
    const QString path = QStringLiteral("messaging/threads/pin.php");
    co_await threadAction(path, threadId, fields);
}

Support::Task<void> ChatRepositoryImpl::answerInvite(QString threadId, bool accept)
{
    APIRequest::Body fields{{QStringLiteral("accept"), accept}};
    const QString path = QStringLiteral("messaging/threads/toggle_invite.php");
    co_await threadAction(path, threadId, fields);
}

// Makes the join request at most once per thread and account, unless `again` is set.
Support::Task<void> ChatRepositoryImpl::join(QString threadId, bool again)
{
    const ChatWebService web = m_web;
    const ChatCache cache = m_cache;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QString marker = ChatCache::joinedKey(threadId);
    // The marker counts by being present; its stored bytes are never looked at.
    if (!again && cache.read(marker, viewer))
        co_return;
    APIRequest::Body body{{QStringLiteral("thread_id"), threadId}, {QStringLiteral("account_id"), viewer}};
    const QString path = QStringLiteral("messaging/threads/join.php");
    co_await web.postAction(path, body);
    // The marker is written only after postAction returned without throwing, so a failed join is
    // tried again on the next call.
    cache.write(QByteArray(), marker, viewer);
}

// The viewer's id goes with the search text. mapAccountRows turns the lossy rows into accounts.
Support::Task<QList<Domain::Account>> ChatRepositoryImpl::messagingList(QString query)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    std::optional<QList<Lossy<UserRowDTO>>> rows = co_await web.messagingList(viewer, query);
    co_return mapAccountRows(rows);
}

// `olderThan` goes to the web service as the tail message id, which pages backwards from that
// message.
Support::Task<Domain::MessagePage> ChatRepositoryImpl::messages(QString threadId, std::optional<QString> olderThan)
{
    const ChatWebService web = m_web;
    const ChatCache cache = m_cache;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await web.messages(viewer, threadId, olderThan, std::nullopt);
    QList<Domain::ChatMessage> messages = mapMessageList(answer, threadId);
    // Only the newest page, fetched without a cursor, replaces the thread's cached page.
    if (!olderThan)
        cache.write(answer, ChatCache::messagesKey(threadId), viewer);
    // A page counts as full above fullPageAbove: 10 or more messages sets hasOlder, and 9 or fewer
    // leaves it false.
    const bool hasOlder = messages.size() > fullPageAbove;
    co_return Domain::MessagePage{std::move(messages), hasOlder};
}

// Sends the head message id for messages after `newerThan`. The result is neither cached nor
// paged.
Support::Task<QList<Domain::ChatMessage>> ChatRepositoryImpl::messagesNewerThan(QString threadId, QString newerThan)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await web.messages(viewer, threadId, std::nullopt, newerThan);
    co_return mapMessageList(answer, threadId);
}

// Never fails: no viewer, no stored page, or a stored page that throws APIError while decoding
// each give an empty list.
Support::Task<QList<Domain::ChatMessage>> ChatRepositoryImpl::cachedMessages(QString threadId)
{
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    if (!viewer)
        co_return QList<Domain::ChatMessage>{};
    const std::optional<QByteArray> stored = m_cache.read(ChatCache::messagesKey(threadId), *viewer);
    if (!stored)
        co_return QList<Domain::ChatMessage>{};
    try {
        co_return mapMessageList(*stored, threadId);
    } catch (const APIError&) {
    }
    co_return QList<Domain::ChatMessage>{};
}

// With nobody signed in the draft is the empty text. Otherwise the settings store gives empty when
// no draft exists.
Support::Task<QString> ChatRepositoryImpl::draft(QString threadId)
{
    const std::optional<QString> viewer = accountIdOf(m_credentials->credentials());
    co_return viewer ? m_drafts.draft(*viewer, threadId) : QString();
}

// With nobody signed in the draft is dropped without an error.
Support::Task<void> ChatRepositoryImpl::saveDraft(QString draft, QString threadId)
{
    if (const std::optional<QString> viewer = accountIdOf(m_credentials->credentials()))
        m_drafts.saveDraft(draft, *viewer, threadId);
    co_return;
}

// The sent message comes back as the server's record of it. An empty people map means only the
// record's own author data names the author.
Support::Task<Domain::ChatMessage> ChatRepositoryImpl::send(QString text, QList<Domain::CommentText::MentionRange> mentionRanges,
                                                            QString threadId, std::optional<QString> replyToMessageId)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    const MessageDTO record = co_await web.send(text, mentionRanges, threadId, viewer, replyToMessageId);
    std::optional<Domain::ChatMessage> message = mapChatMessage(record, threadId, {});
    // A missing id is an error here, unlike in message lists where such records are skipped.
    if (!message)
        throw APIError::decoding(messageWithoutId);
    co_return *message;
}

// Needs no viewer id. The answer's reactions for the message are mapped, and reactions counted
// below 1 are left out.
Support::Task<QList<Domain::MessageReaction>> ChatRepositoryImpl::react(std::optional<QString> emoji, QString messageId)
{
    const ChatWebService web = m_web;
    const ReactionUpdatesDTO::Update update = co_await web.react(emoji, messageId);
    co_return mapMessageReactions(update.reactions);
}

// The same truncated seconds are both sent and passed to the mapping as the time of an answer that
// names none.
Support::Task<Domain::ReactionUpdates> ChatRepositoryImpl::reactionUpdates(QString threadId, Support::Date since)
{
    const ChatWebService web = m_web;
    const qint64 seconds = unixSeconds(since);
    const ReactionUpdatesDTO record = co_await web.reactionUpdates(threadId, seconds);
    co_return mapReactionUpdates(record, seconds);
}

// Sends only the two threadAction fields.
Support::Task<void> ChatRepositoryImpl::markRead(QString threadId)
{
    const QString path = QStringLiteral("messaging/messages/mark_read.php");
    co_await threadAction(path, threadId, APIRequest::Body());
}

// No message id sends JSON null as "message_id".
Support::Task<void> ChatRepositoryImpl::pin(std::optional<QString> messageId, QString threadId)
{
    APIRequest::Body fields{{QStringLiteral("message_id"), messageId ? JSONValue(*messageId) : JSONValue::null()}};
    const QString path = QStringLiteral("messaging/messages/pin.php");
    co_await threadAction(path, threadId, fields);
}

// Posts without threadAction because the request names a message, not a thread.
Support::Task<void> ChatRepositoryImpl::deleteMessage(QString messageId)
{
    const ChatWebService web = m_web;
    const QString viewer = requiredAccountId(m_credentials->credentials());
    APIRequest::Body body{{QStringLiteral("account_id"), viewer}, {QStringLiteral("message_id"), messageId}};
    const QString path = QStringLiteral("messaging/messages/delete.php");
    co_await web.postAction(path, body);
}

// Passes the web service's answer through: none means no problem was reported.
Support::Task<std::optional<QString>> ChatRepositoryImpl::linkProblem(QUrl url)
{
    const ChatWebService web = m_web;
    co_return co_await web.linkProblem(url);
}

// Members whose record has no usable account are dropped, and the rest keep the server's order.
Support::Task<QList<Domain::ChatParticipant>> ChatRepositoryImpl::participants(QString threadId)
{
    const ChatWebService web = m_web;
    const QList<ThreadDTO::ParticipantDTO> records = co_await web.participants(threadId);
    QList<Domain::ChatParticipant> members;
    for (const ThreadDTO::ParticipantDTO& record : records) {
        if (std::optional<Domain::ChatParticipant> member = mapChatParticipant(record))
            members.append(std::move(*member));
    }
    co_return members;
}

// Sends the ids as a JSON array of texts. No viewer id is sent and no credentials are read.
Support::Task<void> ChatRepositoryImpl::addParticipants(QStringList accountIds, QString threadId)
{
    const ChatWebService web = m_web;
    JSONValue::Array ids;
    for (const QString& id : accountIds)
        ids.append(JSONValue(id));
    APIRequest::Body body{{QStringLiteral("thread_id"), threadId}, {QStringLiteral("participants"), JSONValue::array(ids)}};
    const QString path = QStringLiteral("messaging/threads/add_participants.php");
    co_await web.postAction(path, body);
}

Support::Task<void> ChatRepositoryImpl::leave(QString threadId)
{
    const QString path = QStringLiteral("messaging/threads/leave.php");
    co_await threadAction(path, threadId, APIRequest::Body());
}

// Uses the same leave endpoint as leave().
Support::Task<void> ChatRepositoryImpl::remove(QString accountId, QString threadId)
{
    const ChatWebService web = m_web;
    // The removed member's id, not the viewer's, goes as "account_id".
    APIRequest::Body body{{QStringLiteral("thread_id"), threadId}, {QStringLiteral("account_id"), accountId}};
    const QString path = QStringLiteral("messaging/threads/leave.php");
    co_await web.postAction(path, body);
}

// No name sends JSON null as "group_name".
Support::Task<void> ChatRepositoryImpl::rename(QString threadId, std::optional<QString> name)
{
    APIRequest::Body fields{{QStringLiteral("group_name"), name ? JSONValue(*name) : JSONValue::null()}};
    const QString path = QStringLiteral("messaging/threads/change_name.php");
    co_await threadAction(path, threadId, fields);
}

// The credentials store is copied so that the credentials can be read after the upload's
// suspension.
Support::Task<std::optional<QUrl>> ChatRepositoryImpl::setPhoto(std::optional<QByteArray> jpeg, QString threadId)
{
    const ChatWebService web = m_web;
    const std::shared_ptr<APICredentialsStore> credentials = m_credentials;
    std::optional<QString> link;
    // The picture is uploaded first, and its link becomes "image_url". Without a picture, null is
    // sent.
    if (jpeg)
        link = co_await web.mediaURL(std::move(*jpeg), std::nullopt);
    // The credentials are read only now, after the upload.
    const QString viewer = requiredAccountId(credentials->credentials());
    APIRequest::Body body{{QStringLiteral("thread_id"), threadId},
                          {QStringLiteral("account_id"), viewer},
                          {QStringLiteral("image_url"), link ? JSONValue(*link) : JSONValue::null()}};
    const QString path = QStringLiteral("messaging/threads/change_chat_photo.php");
    co_await web.postAction(path, body);
    // Returns the link only when strictURL accepts it. The photo change has already been posted
    // either way.
    if (!link)
        co_return std::nullopt;
    co_return strictURL(*link);
}

// Uploads into the "message-photos" directory. A link that strictURL rejects throws a decoding
// error that names the link.
Support::Task<QUrl> ChatRepositoryImpl::uploadPicture(QByteArray jpeg)
{
    const ChatWebService web = m_web;
    const QString directory = QStringLiteral("message-photos");
    const QString link = co_await web.mediaURL(std::move(jpeg), directory);
    const std::optional<QUrl> url = strictURL(link);
    if (!url)
        throw APIError::decoding(notALink + link);
    co_return *url;
}

Support::Task<void> ChatRepositoryImpl::makeOwner(QString accountId, QString threadId)
{
    APIRequest::Body fields{{QStringLiteral("owner_account_id"), accountId}};
    const QString path = QStringLiteral("messaging/threads/make_thread_owner.php");
    co_await threadAction(path, threadId, fields);
}

// Device-wide marks: no viewer is involved.
Support::Task<QSet<QString>> ChatRepositoryImpl::unreadMarks()
{
    co_return m_marks.marks();
}

// Unread marks are stored on the device only, so this never reaches the server.
Support::Task<void> ChatRepositoryImpl::setUnreadMark(bool unread, QString threadId)
{
    m_marks.setMarked(unread, threadId);
    co_return;
}

} // namespace DataLayer

#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatMessage.h"
#include "Domain/Chat/ChatThread.h"
#include "Domain/Chat/MessagePage.h"
#include "Domain/Chat/MessageReaction.h"
#include "Domain/Chat/ReactionUpdates.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Async/Task.h"
#include "Support/Date.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// Chat data: the server's threads and messages, and what the device keeps (cached lists, drafts, unread
// marks). Implemented by the data layer; must be safe for concurrent calls. Operations documented as reading
// the device never fail; every other one may fail with the transport's, the server's or decoding's error.
class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    // The inbox page before the cursor; the newest page without one.
    virtual Support::Task<ChatThreadPage> threads(std::optional<QString> before) = 0;
    // The last stored inbox list. Reads the device.
    virtual Support::Task<QList<ChatThread>> cachedThreads() = 0;
    virtual Support::Task<std::optional<ChatThread>> thread(QString id) = 0;
    virtual Support::Task<QList<ChatThread>> publicThreads() = 0;
    // Reads the device.
    virtual Support::Task<QList<ChatThread>> cachedPublicThreads() = 0;
    // Group invitations waiting for an answer.
    virtual Support::Task<QList<ChatThread>> invites() = 0;
    virtual Support::Task<ChatThread> startChat(QStringList accountIds) = 0;
    virtual Support::Task<void> archive(QString threadId) = 0;
    virtual Support::Task<void> setMuted(bool muted, QString threadId) = 0;
    virtual Support::Task<void> setPinned(bool pinned, QString threadId) = 0;
    virtual Support::Task<void> answerInvite(QString threadId, bool accept) = 0;
    // `again` when the viewer joins a public room anew because loading its messages failed.
    virtual Support::Task<void> join(QString threadId, bool again) = 0;
    // The accounts offered for messaging that match the query.
    virtual Support::Task<QList<Account>> messagingList(QString query) = 0;
    // The page before the message; the newest page without one.
    virtual Support::Task<MessagePage> messages(QString threadId, std::optional<QString> olderThan) = 0;
    virtual Support::Task<QList<ChatMessage>> messagesNewerThan(QString threadId, QString newerThan) = 0;
    // Reads the device.
    virtual Support::Task<QList<ChatMessage>> cachedMessages(QString threadId) = 0;
    // The stored draft, empty when none. Reads the device; the empty text unless the implementation keeps drafts.
    virtual Support::Task<QString> draft(QString threadId);
    // Stores the draft (empty clears it). Never fails; does nothing unless the implementation keeps drafts.
    virtual Support::Task<void> saveDraft(QString draft, QString threadId);
    // The stored message. `mentionRanges` are counted in Unicode scalars.
    virtual Support::Task<ChatMessage> send(QString text, QList<CommentText::MentionRange> mentionRanges,
                                            QString threadId, std::optional<QString> replyToMessageId) = 0;
    // Sets the viewer's reaction (none takes it away); the message's reactions afterwards.
    virtual Support::Task<QList<MessageReaction>> react(std::optional<QString> emoji, QString messageId) = 0;
    virtual Support::Task<ReactionUpdates> reactionUpdates(QString threadId, Support::Date since) = 0;
    virtual Support::Task<void> markRead(QString threadId) = 0;
    // No message unpins.
    virtual Support::Task<void> pin(std::optional<QString> messageId, QString threadId) = 0;
    virtual Support::Task<void> deleteMessage(QString messageId) = 0;
    // Why the server refuses a web link in a message; none when it may be sent.
    virtual Support::Task<std::optional<QString>> linkProblem(QUrl url) = 0;
    virtual Support::Task<QList<ChatParticipant>> participants(QString threadId) = 0;
    virtual Support::Task<void> addParticipants(QStringList accountIds, QString threadId) = 0;
    virtual Support::Task<void> leave(QString threadId) = 0;
    virtual Support::Task<void> remove(QString accountId, QString threadId) = 0;
    // No name clears it.
    virtual Support::Task<void> rename(QString threadId, std::optional<QString> name) = 0;
    // No picture removes the photo; the thread's new photo, none after a removal.
    virtual Support::Task<std::optional<QUrl>> setPhoto(std::optional<QByteArray> jpeg, QString threadId) = 0;
    // Where the uploaded picture can be fetched.
    virtual Support::Task<QUrl> uploadPicture(QByteArray jpeg) = 0;
    virtual Support::Task<void> makeOwner(QString accountId, QString threadId) = 0;
    // The threads the viewer marked unread. Reads the device. Every implementation keeps the marks itself, so
    // none can drop them silently.
    virtual Support::Task<QSet<QString>> unreadMarks() = 0;
    // Sets or takes away the viewer's unread mark. Never fails.
    virtual Support::Task<void> setUnreadMark(bool unread, QString threadId) = 0;
};

} // namespace Domain

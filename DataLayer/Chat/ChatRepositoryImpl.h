#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Chat/ChatCache.h"
#include "DataLayer/Chat/ChatSettingsStores.h"
#include "DataLayer/Chat/ChatWebService.h"
#include "Domain/Chat/ChatRepository.h"

#include <memory>

namespace DataLayer {

// Chats on the app's server, and what the device keeps of them: the raw first inbox page, the public list and the
// newest page of each thread per account (read back by the cached operations, which never fail and never reach
// the network), the threads joined, the drafts per account and the unread marks. Operations that act for the
// viewer fail with APIError::server 403 "No account", before any request, when nobody is signed in (changing the
// photo only after its upload). Nothing is retried and nothing falls back to the cache by itself.
class ChatRepositoryImpl final : public Domain::ChatRepository {
public:
    static inline const QString chatWithoutId = QStringLiteral("A chat without an id");
    static inline const QString messageWithoutId = QStringLiteral("A message without an id");
    static inline const QString notALink = QStringLiteral("Not a link: ");
    // A page of more messages than this has older ones before it.
    static constexpr qsizetype fullPageAbove = 9;

    // No cache directory disables the chat cache; `marksSuite` holds both the drafts and the unread marks.
    ChatRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                       std::optional<QString> cacheDirectory, Platform::SettingsSuites suites,
                       std::optional<QString> marksSuite = std::nullopt);

    // The first page (without a cursor) is also stored for `cachedThreads`.
    Support::Task<Domain::ChatThreadPage> threads(std::optional<QString> before) override;
    Support::Task<QList<Domain::ChatThread>> cachedThreads() override;
    // None when the server refuses or the record has no usable id.
    Support::Task<std::optional<Domain::ChatThread>> thread(QString id) override;
    Support::Task<QList<Domain::ChatThread>> publicThreads() override;
    Support::Task<QList<Domain::ChatThread>> cachedPublicThreads() override;
    Support::Task<QList<Domain::ChatThread>> invites() override;
    Support::Task<Domain::ChatThread> startChat(QStringList accountIds) override;
    Support::Task<void> archive(QString threadId) override;
    Support::Task<void> setMuted(bool muted, QString threadId) override;
    Support::Task<void> setPinned(bool pinned, QString threadId) override;
    Support::Task<void> answerInvite(QString threadId, bool accept) override;
    // Without `again`, a thread this account joined before (with a cache) is not joined once more.
    Support::Task<void> join(QString threadId, bool again) override;
    Support::Task<QList<Domain::Account>> messagingList(QString query) override;
    // The newest page (without a cursor) is also stored for `cachedMessages`.
    Support::Task<Domain::MessagePage> messages(QString threadId, std::optional<QString> olderThan) override;
    Support::Task<QList<Domain::ChatMessage>> messagesNewerThan(QString threadId, QString newerThan) override;
    Support::Task<QList<Domain::ChatMessage>> cachedMessages(QString threadId) override;
    Support::Task<QString> draft(QString threadId) override;
    Support::Task<void> saveDraft(QString draft, QString threadId) override;
    Support::Task<Domain::ChatMessage> send(QString text, QList<Domain::CommentText::MentionRange> mentionRanges,
                                            QString threadId, std::optional<QString> replyToMessageId) override;
    Support::Task<QList<Domain::MessageReaction>> react(std::optional<QString> emoji, QString messageId) override;
    // `since` goes out as whole seconds since 1970, truncated toward zero.
    Support::Task<Domain::ReactionUpdates> reactionUpdates(QString threadId, Support::Date since) override;
    Support::Task<void> markRead(QString threadId) override;
    Support::Task<void> pin(std::optional<QString> messageId, QString threadId) override;
    Support::Task<void> deleteMessage(QString messageId) override;
    Support::Task<std::optional<QString>> linkProblem(QUrl url) override;
    Support::Task<QList<Domain::ChatParticipant>> participants(QString threadId) override;
    Support::Task<void> addParticipants(QStringList accountIds, QString threadId) override;
    Support::Task<void> leave(QString threadId) override;
    Support::Task<void> remove(QString accountId, QString threadId) override;
    Support::Task<void> rename(QString threadId, std::optional<QString> name) override;
    Support::Task<std::optional<QUrl>> setPhoto(std::optional<QByteArray> jpeg, QString threadId) override;
    Support::Task<QUrl> uploadPicture(QByteArray jpeg) override;
    Support::Task<void> makeOwner(QString accountId, QString threadId) override;
    Support::Task<QSet<QString>> unreadMarks() override;
    Support::Task<void> setUnreadMark(bool unread, QString threadId) override;

    // The whole seconds since 1970 of a moment, truncated toward zero and held within the 64-bit range.
    static qint64 unixSeconds(Support::Date moment);

private:
    // The thread action body ("thread_id" and the viewer's "account_id") with the operation's own fields.
    Support::Task<void> threadAction(QString path, QString threadId, APIRequest::Body fields);
    QList<Domain::ChatThread> cachedThreadList(const QString& key) const;

    ChatWebService m_web;
    std::shared_ptr<APICredentialsStore> m_credentials;
    ChatCache m_cache;
    UserDefaultsUnreadMarks m_marks;
    UserDefaultsChatDrafts m_drafts;
};

} // namespace DataLayer

#pragma once

#include "Domain/Accounts/SessionRepository.h"
#include "Domain/App/AppWeb.h"
#include "Domain/App/NotificationRequesting.h"
#include "Domain/Chat/ChatRepository.h"
#include "Domain/Feed/FeedMeme.h"

#include <memory>

namespace Domain {

// Everything a chat screen does with one conversation. Refusals are `ChatError`s, raised before anything is
// sent; the repository's failures pass through unchanged.
class ChatUseCases {
public:
    virtual ~ChatUseCases() = default;
    // The signed-in account, or none. Never fails.
    virtual Support::Task<std::optional<Account>> viewer() = 0;
    virtual Support::Task<QList<ChatMessage>> cachedMessages(ChatThread thread) = 0;
    virtual Support::Task<QString> draft(ChatThread thread) = 0;
    // A blank draft is stored as the empty text, any other as typed.
    virtual Support::Task<void> saveDraft(QString text, ChatThread thread) = 0;
    // The newest page; a public room that cannot be read is joined anew and read once more.
    virtual Support::Task<MessagePage> latest(ChatThread thread) = 0;
    virtual Support::Task<MessagePage> older(ChatMessage than, ChatThread thread) = 0;
    virtual Support::Task<QList<ChatMessage>> newer(ChatMessage than, ChatThread thread) = 0;
    // Sends the trimmed text after the server vetted its web links; the stored message carries the quote of
    // the answered message.
    virtual Support::Task<ChatMessage> send(QString text, ChatThread thread,
                                            std::optional<ChatMessage> replyingTo) = 0;
    // One of the offered emoji, or none to take the viewer's reaction away.
    virtual Support::Task<QList<MessageReaction>> react(std::optional<QString> emoji, ChatMessage message) = 0;
    virtual Support::Task<ReactionUpdates> reactionUpdates(ChatThread thread, Support::Date since) = 0;
    // Sends the meme's web link.
    virtual Support::Task<ChatMessage> send(FeedMeme meme, ChatThread thread) = 0;
    // Uploads the picture and sends its address.
    virtual Support::Task<ChatMessage> sendPhoto(QByteArray jpeg, ChatThread thread) = 0;
    // Sends a GIF's or a sticker's address.
    virtual Support::Task<ChatMessage> sendGIF(QUrl url, ChatThread thread) = 0;
    virtual Support::Task<void> markRead(ChatThread thread) = 0;
    // Joins a public room the viewer is not listed in; does nothing otherwise.
    virtual Support::Task<void> join(ChatThread thread) = 0;
    // No message unpins.
    virtual Support::Task<void> pin(std::optional<ChatMessage> message, ChatThread thread) = 0;
    virtual Support::Task<void> deleteMessage(ChatMessage message) = 0;
    virtual Support::Task<QList<ChatParticipant>> participants(ChatThread thread) = 0;
    // Adds the accounts that are not members yet; asks nothing when none remains.
    virtual Support::Task<void> add(QList<Account> accounts, ChatThread thread) = 0;
    virtual Support::Task<void> leave(ChatThread thread) = 0;
    // The owner's changes answer the thread as changed.
    virtual Support::Task<ChatThread> rename(ChatThread thread, QString name) = 0;
    virtual Support::Task<ChatThread> setPhoto(std::optional<QByteArray> jpeg, ChatThread thread) = 0;
    virtual Support::Task<ChatThread> makeOwner(Account account, ChatThread thread) = 0;
    virtual Support::Task<ChatThread> remove(Account account, ChatThread thread) = 0;
};

// Keeps no state: every call reads the viewer afresh.
class ChatUseCasesImpl final : public ChatUseCases {
public:
    // `web` tells which links are the app's own and where memes are shown on the web.
    ChatUseCasesImpl(std::shared_ptr<ChatRepository> repository, std::shared_ptr<SessionRepository> sessions,
                     std::shared_ptr<NotificationRequesting> notifications, AppWeb web);

    // The body of the push announcing `text` from `username` in the thread.
    static QString pushBody(const std::optional<QString>& username, const QString& text, const ChatThread& thread);
    // Whether the viewer may delete the message: its author, a moderator or an admin.
    static bool canDelete(const std::optional<Account>& viewer, const ChatMessage& message);

    Support::Task<std::optional<Account>> viewer() override;
    Support::Task<QList<ChatMessage>> cachedMessages(ChatThread thread) override;
    Support::Task<QString> draft(ChatThread thread) override;
    Support::Task<void> saveDraft(QString text, ChatThread thread) override;
    Support::Task<MessagePage> latest(ChatThread thread) override;
    Support::Task<MessagePage> older(ChatMessage than, ChatThread thread) override;
    Support::Task<QList<ChatMessage>> newer(ChatMessage than, ChatThread thread) override;
    Support::Task<ChatMessage> send(QString text, ChatThread thread, std::optional<ChatMessage> replyingTo) override;
    Support::Task<QList<MessageReaction>> react(std::optional<QString> emoji, ChatMessage message) override;
    Support::Task<ReactionUpdates> reactionUpdates(ChatThread thread, Support::Date since) override;
    Support::Task<ChatMessage> send(FeedMeme meme, ChatThread thread) override;
    Support::Task<ChatMessage> sendPhoto(QByteArray jpeg, ChatThread thread) override;
    Support::Task<ChatMessage> sendGIF(QUrl url, ChatThread thread) override;
    Support::Task<void> markRead(ChatThread thread) override;
    Support::Task<void> join(ChatThread thread) override;
    Support::Task<void> pin(std::optional<ChatMessage> message, ChatThread thread) override;
    Support::Task<void> deleteMessage(ChatMessage message) override;
    Support::Task<QList<ChatParticipant>> participants(ChatThread thread) override;
    Support::Task<void> add(QList<Account> accounts, ChatThread thread) override;
    Support::Task<void> leave(ChatThread thread) override;
    Support::Task<ChatThread> rename(ChatThread thread, QString name) override;
    Support::Task<ChatThread> setPhoto(std::optional<QByteArray> jpeg, ChatThread thread) override;
    Support::Task<ChatThread> makeOwner(Account account, ChatThread thread) override;
    Support::Task<ChatThread> remove(Account account, ChatThread thread) override;

private:
    // Sends a text as it is, without vetting or mentions, then announces it.
    static Support::Task<ChatMessage> sendPlain(std::shared_ptr<ChatRepository> repository,
                                                std::shared_ptr<SessionRepository> sessions,
                                                std::shared_ptr<NotificationRequesting> notifications, QString text,
                                                ChatThread thread);
    // Refuses unless a viewer owns the thread; gives the viewer.
    static Support::Task<Account> requireOwner(std::shared_ptr<SessionRepository> sessions,
                                               std::optional<QString> ownerId);
    // Asks the server to push the stored message to the other members. Only the viewer's name is awaited; the
    // request itself runs on its own and its outcome never reaches the sender.
    static Support::Task<void> announce(std::shared_ptr<SessionRepository> sessions,
                         std::shared_ptr<NotificationRequesting> notifications, ChatMessage stored,
                         ChatThread thread);

    std::shared_ptr<ChatRepository> m_repository;
    std::shared_ptr<SessionRepository> m_sessions;
    std::shared_ptr<NotificationRequesting> m_notifications;
    AppWeb m_web;
};

} // namespace Domain

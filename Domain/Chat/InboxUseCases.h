#pragma once

#include "Domain/Accounts/SessionRepository.h"
#include "Domain/Chat/ChatRepository.h"

#include <memory>

namespace Domain {

// The inbox's operations on whole chats. The repository's failures pass through unchanged.
class InboxUseCases {
public:
    virtual ~InboxUseCases() = default;
    // The signed-in account, or none. Never fails.
    virtual Support::Task<std::optional<Account>> viewer() = 0;
    virtual Support::Task<ChatThreadPage> threads(std::optional<QString> before) = 0;
    // Never fails.
    virtual Support::Task<QList<ChatThread>> cachedThreads() = 0;
    virtual Support::Task<std::optional<ChatThread>> thread(QString id) = 0;
    virtual Support::Task<QList<ChatThread>> invites() = 0;
    virtual Support::Task<QList<ChatThread>> publicThreads() = 0;
    // Never fails.
    virtual Support::Task<QList<ChatThread>> cachedPublicThreads() = 0;
    virtual Support::Task<void> answer(ChatThread thread, bool accept) = 0;
    // The chat with these accounts (without the viewer and repeats); a group includes its creator.
    virtual Support::Task<ChatThread> chat(QList<Account> accounts) = 0;
    virtual Support::Task<void> archive(ChatThread thread) = 0;
    virtual Support::Task<void> setMuted(bool muted, ChatThread thread) = 0;
    virtual Support::Task<void> setPinned(bool pinned, ChatThread thread) = 0;
    // The accounts the viewer may write to, without the viewer and each id once, in the server's order.
    virtual Support::Task<QList<Account>> people(QString query) = 0;
    // Never fails.
    virtual Support::Task<QSet<QString>> unreadMarks() = 0;
    // Marking read again tells the server only when the latest message is unread.
    virtual Support::Task<void> setUnread(bool unread, ChatThread thread) = 0;
};

// Keeps no state: every call reads the viewer afresh.
class InboxUseCasesImpl final : public InboxUseCases {
public:
    InboxUseCasesImpl(std::shared_ptr<ChatRepository> repository, std::shared_ptr<SessionRepository> sessions);

    Support::Task<std::optional<Account>> viewer() override;
    Support::Task<ChatThreadPage> threads(std::optional<QString> before) override;
    Support::Task<QList<ChatThread>> cachedThreads() override;
    Support::Task<std::optional<ChatThread>> thread(QString id) override;
    Support::Task<QList<ChatThread>> invites() override;
    Support::Task<QList<ChatThread>> publicThreads() override;
    Support::Task<QList<ChatThread>> cachedPublicThreads() override;
    Support::Task<void> answer(ChatThread thread, bool accept) override;
    Support::Task<ChatThread> chat(QList<Account> accounts) override;
    Support::Task<void> archive(ChatThread thread) override;
    Support::Task<void> setMuted(bool muted, ChatThread thread) override;
    Support::Task<void> setPinned(bool pinned, ChatThread thread) override;
    Support::Task<QList<Account>> people(QString query) override;
    Support::Task<QSet<QString>> unreadMarks() override;
    Support::Task<void> setUnread(bool unread, ChatThread thread) override;

private:
    std::shared_ptr<ChatRepository> m_repository;
    std::shared_ptr<SessionRepository> m_sessions;
};

} // namespace Domain

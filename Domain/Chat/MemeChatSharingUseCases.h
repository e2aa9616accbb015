#pragma once

#include "Domain/Chat/ChatUseCases.h"
#include "Domain/Chat/InboxUseCases.h"

#include <memory>

namespace Domain {

// Sends a meme to several people, each into the direct chat with them.
class MemeChatSharingUseCases {
public:
    virtual ~MemeChatSharingUseCases() = default;
    // How many recipients the meme reached. One failure does not stop the others; fails only when the meme
    // reached nobody, with the last failure.
    virtual Support::Task<qint64> send(FeedMeme meme, QList<Account> recipients) = 0;
};

class MemeChatSharingUseCasesImpl final : public MemeChatSharingUseCases {
public:
    MemeChatSharingUseCasesImpl(std::shared_ptr<InboxUseCases> inbox, std::shared_ptr<ChatUseCases> chats);

    Support::Task<qint64> send(FeedMeme meme, QList<Account> recipients) override;

private:
    std::shared_ptr<InboxUseCases> m_inbox;
    std::shared_ptr<ChatUseCases> m_chats;
};

} // namespace Domain

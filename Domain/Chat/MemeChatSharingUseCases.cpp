/*
 * Sends a meme to each recipient in turn. For each one it opens the direct chat through the inbox
 * use cases, sends the meme there with the chat use cases, and counts the recipients reached.
 */
#include "Domain/Chat/MemeChatSharingUseCases.h"

#include <exception>

namespace Domain {

MemeChatSharingUseCasesImpl::MemeChatSharingUseCasesImpl(std::shared_ptr<InboxUseCases> inbox,
                                                         std::shared_ptr<ChatUseCases> chats)
    : m_inbox(std::move(inbox)), m_chats(std::move(chats))
{
}

Support::Task<qint64> MemeChatSharingUseCasesImpl::send(FeedMeme meme, QList<Account> recipients)
{
    auto inbox = m_inbox;
    auto chats = m_chats;
    qint64 reached = 0;
    std::exception_ptr lastFailure;
    // One after another, never two at once.
    for (const Account& recipient : recipients) {
        try {
            const QList<Account> one{recipient};
            const ChatThread chat = co_await inbox->chat(one);
            co_await chats->send(meme, chat);
            ++reached;
        } catch (const Support::Error&) {
            lastFailure = std::current_exception();
        }
    }
    // The last failure is rethrown only when nobody was reached; an empty recipient list returns
    // zero.
    if (reached == 0 && lastFailure)
        std::rethrow_exception(lastFailure);
    co_return reached;
}

} // namespace Domain

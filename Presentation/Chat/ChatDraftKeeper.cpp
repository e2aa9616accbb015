/*
 * Debounces draft saves for one conversation: each change cancels the waiting save and spawns a
 * new one that sleeps, then saves, so only the last text of a burst reaches `saveDraft`. The
 * spawned task holds its own shared pointers and copies, which is why a waiting save outlives the
 * keeper.
 */
#include "Presentation/Chat/ChatDraftKeeper.h"

#include "Support/Async/Spawn.h"

namespace Presentation {

namespace {

// Runs on its own: it holds what it needs, never the keeper.
Support::Task<void> saveDraftAfter(std::shared_ptr<Domain::ChatUseCases> chats, std::shared_ptr<Support::Sleeper> sleeper,
                                   QString text, Domain::ChatThread thread, Support::Duration delay,
                                   Support::CancelToken token)
{
    // A zero delay, as `saveNow` uses, skips the pause entirely.
    if (delay > Support::Duration::zero()) {
        // A cancelled wait throws, and a replaced save ends quietly without saving.
        co_await sleeper->sleep(delay, token);
        // Checked again after waking, for a cancellation that lands once the sleep has already
        // finished.
        if (token.isCancelled())
            co_return;
    }
    co_await chats->saveDraft(std::move(text), std::move(thread));
}

} // namespace

ChatDraftKeeper::ChatDraftKeeper(std::shared_ptr<Domain::ChatUseCases> chats, Domain::ChatThread thread,
                                 std::unique_ptr<ChatTypingSignal> typing, std::shared_ptr<Support::Sleeper> sleeper)
    : m_chats(std::move(chats)), m_thread(std::move(thread)), m_typing(std::move(typing)),
      m_sleeper(std::move(sleeper))
{
}

ChatDraftKeeper::~ChatDraftKeeper() = default;

void ChatDraftKeeper::schedule(QString text, Support::Duration delay)
{
    if (m_saving)
        m_saving->cancel();
    // A fresh source each time, so the cancelled token held by the older task stays cancelled.
    m_saving.emplace();
    Support::spawn(saveDraftAfter(m_chats, m_sleeper, std::move(text), m_thread, delay, m_saving->token()));
}

void ChatDraftKeeper::changed(const QString& text, const std::optional<Domain::Account>& viewer, bool sharesTyping)
{
    schedule(text, saveAfter);
    // Only the restored text itself is exempt; the first different text clears it, so typing back
    // to the same text later does signal typing.
    if (m_restored && *m_restored == text)
        return;
    m_restored.reset();
    if (sharesTyping)
        m_typing->typed(text, viewer);
    else
        m_typing->stopped(viewer);
}

void ChatDraftKeeper::saveNow(const QString& text, const std::optional<Domain::Account>& viewer)
{
    m_typing->stopped(viewer);
    schedule(text, Support::Duration::zero());
}

} // namespace Presentation

#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatThread.h"
#include "Domain/Chat/ChatUseCases.h"
#include "Presentation/Chat/ChatTypingSignal.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace Presentation {

// Keeps the unsent text of one conversation: saved `saveAfter` after the last change, at once when a message
// is sent or typing stops, and drives the viewer's typing signal. A save already scheduled still runs when the
// keeper goes away. Main thread only.
class ChatDraftKeeper {
public:
    static constexpr std::chrono::milliseconds saveAfter{400};

    // `sleeper` measures the pause before a save (a monotonic clock).
    ChatDraftKeeper(std::shared_ptr<Domain::ChatUseCases> chats, Domain::ChatThread thread,
                    std::unique_ptr<ChatTypingSignal> typing, std::shared_ptr<Support::Sleeper> sleeper);
    ~ChatDraftKeeper();
    ChatDraftKeeper(const ChatDraftKeeper&) = delete;
    ChatDraftKeeper& operator=(const ChatDraftKeeper&) = delete;

    // The field's text changed. The stored draft put back into the field is saved but signals no typing.
    void changed(const QString& text, const std::optional<Domain::Account>& viewer, bool sharesTyping);
    // Saves `text` now, in place of any save waiting for its pause, and ends the typing signal.
    void saveNow(const QString& text, const std::optional<Domain::Account>& viewer);

    // The stored draft that the screen put into its field when it opened.
    const std::optional<QString>& restored() const { return m_restored; }
    void setRestored(std::optional<QString> text) { m_restored = std::move(text); }

    const ChatTypingSignal& typing() const { return *m_typing; }

private:
    void schedule(QString text, Support::Duration delay);

    std::shared_ptr<Domain::ChatUseCases> m_chats;
    Domain::ChatThread m_thread;
    std::unique_ptr<ChatTypingSignal> m_typing;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    std::optional<QString> m_restored;
    // Cancels the save waiting for its pause.
    std::optional<Support::CancelSource> m_saving;
};

} // namespace Presentation

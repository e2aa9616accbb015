#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatLiveUpdates.h"
#include "Support/Async/Clock.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace Presentation {

// Tells the other members that the viewer is typing: at most once every `repeatEvery` while there is text, so
// that receivers can let an indicator lapse that is not renewed, and once that it ended. Measured on the
// monotonic clock, so a change of the wall clock neither silences nor floods the signal. Main thread only.
class ChatTypingSignal {
public:
    static constexpr std::chrono::seconds repeatEvery{4};

    ChatTypingSignal(std::shared_ptr<Domain::ChatLiveUpdates> live, QString threadId,
                     std::shared_ptr<Support::Clock> clock);

    // The field holds `text`; no text (whitespace counts as text) or no viewer ends the typing instead.
    void typed(const QString& text, const std::optional<Domain::Account>& viewer);
    // Ends an outstanding typing signal; nothing when none is outstanding or there is no viewer.
    void stopped(const std::optional<Domain::Account>& viewer);

    // When the typing signal was last sent, on the monotonic clock; none while none is outstanding.
    std::optional<Support::Duration> lastTyped() const { return m_lastTyped; }

private:
    std::shared_ptr<Domain::ChatLiveUpdates> m_live;
    QString m_threadId;
    std::shared_ptr<Support::Clock> m_clock;
    std::optional<Support::Duration> m_lastTyped;
};

} // namespace Presentation

/*
 * Sends the viewer's typing start to the live channel at most once per repeatEvery of uptime, and
 * the end only while a start is outstanding, so repeated empty text or a lost viewer ends it once.
 */
#include "Presentation/Chat/ChatTypingSignal.h"

namespace Presentation {

ChatTypingSignal::ChatTypingSignal(std::shared_ptr<Domain::ChatLiveUpdates> live, QString threadId,
                                   std::shared_ptr<Support::Clock> clock)
    : m_live(std::move(live)), m_threadId(std::move(threadId)), m_clock(std::move(clock))
{
}

void ChatTypingSignal::typed(const QString& text, const std::optional<Domain::Account>& viewer)
{
    if (!viewer || text.isEmpty()) {
        stopped(viewer);
        return;
    }
    const Support::Duration now = m_clock->uptime();
    // A start sent at 10 s of uptime mutes further keystrokes until 14 s, when the next keystroke
    // renews it.
    if (m_lastTyped && now - *m_lastTyped < repeatEvery)
        return;
    m_lastTyped = now;
    m_live->setTyping(true, m_threadId, *viewer);
}

void ChatTypingSignal::stopped(const std::optional<Domain::Account>& viewer)
{
    if (!viewer || !m_lastTyped)
        return;
    m_lastTyped.reset();
    m_live->setTyping(false, m_threadId, *viewer);
}

} // namespace Presentation

/*
 * Counts, per content, the screens that show it, and per screen object the contents that object
 * opened, so that destroying the object closes them. The overloads that take an object keep that
 * per-screen list and then call the plain ones. A push counts as a ping only while its content is
 * open, and `m_seen` runs after each opening and each ping.
 */
#include "Presentation/App/OpenContentRegistry.h"

#include "Support/Observation.h"

namespace Presentation {

using Domain::OpenContent;

OpenContentRegistry::OpenContentRegistry(Seen seen, QObject* parent) : QObject(parent), m_seen(std::move(seen)) {}

void OpenContentRegistry::opened(const OpenContent& content)
{
    // A count, not a flag: two screens on one content make 2, so the first closing leaves the
    // content open.
    m_open[content] += 1;
    if (m_seen)
        m_seen(content);
}

void OpenContentRegistry::closed(const OpenContent& content)
{
    const auto entry = m_open.find(content);
    if (entry == m_open.end())
        return;
    // At 1 the entry goes and `isOpen` turns false; closing a content that was never opened
    // returns above.
    if (*entry < 2)
        m_open.erase(entry);
    else
        *entry -= 1;
}

void OpenContentRegistry::opened(const OpenContent& content, QObject* screen)
{
    if (screen) {
        // Duplicates are kept, so one screen that opens a content twice needs two closings.
        m_byScreen[screen].append(content);
        if (!m_watches.contains(screen))
            m_watches.insert(screen, connect(screen, &QObject::destroyed, this,
                                             [this](QObject* gone) { screenDestroyed(gone); }));
    }
    opened(content);
}

void OpenContentRegistry::closed(const OpenContent& content, QObject* screen)
{
    const auto entry = m_byScreen.find(screen);
    if (entry != m_byScreen.end()) {
        entry->removeOne(content);
        if (entry->isEmpty()) {
            m_byScreen.erase(entry);
            disconnect(m_watches.take(screen));
        }
    }
    closed(content);
}

void OpenContentRegistry::screenDestroyed(QObject* screen)
{
    m_watches.remove(screen);
    for (const OpenContent& content : m_byScreen.take(screen))
        closed(content);
}

bool OpenContentRegistry::pushArrived(const Domain::PushPayload& payload)
{
    const std::optional<OpenContent> content = OpenContent::refreshed(payload);
    if (!content || !m_open.contains(*content))
        return false;
    Support::Observation::mutate(this, m_pings, [&](auto& pings) { pings[*content] += 1; },
                                 &OpenContentRegistry::pingsChanged);
    if (m_seen)
        m_seen(*content);
    return true;
}

} // namespace Presentation

/*
 * Merges fetched inbox pages with the chats already shown while tracking which shown chats came
 * from older pages and the cursor of the next older page. applyFirstPage puts the new first page
 * in front and keeps only older-page chats it does not repeat; applyOlderPage appends chats not
 * yet shown and records their ids.
 */
#include "Presentation/Chat/InboxPages.h"

namespace Presentation {

using Domain::ChatThread;

namespace {
QSet<QString> inboxPageIds(const QList<ChatThread>& threads)
{
    QSet<QString> ids;
    ids.reserve(threads.size());
    for (const ChatThread& thread : threads)
        ids.insert(thread.id);
    return ids;
}
} // namespace

QList<ChatThread> InboxPages::applyFirstPage(const QList<ChatThread>& page, std::optional<QString> pageNextBefore,
                                             const QList<ChatThread>& shown)
{
    const QSet<QString> pageIds = inboxPageIds(page);
    QList<ChatThread> retained;
    for (const ChatThread& thread : shown) {
        // Example: shown [a, b, x] with x from an older page and a first page [a, c] gives [a, c,
        // x]; b is dropped.
        if (olderIds.contains(thread.id) && !pageIds.contains(thread.id))
            retained.append(thread);
    }
    olderIds = inboxPageIds(retained);
    // Older chats still shown keep the cursor pointing past the oldest page loaded.
    if (retained.isEmpty())
        nextBefore = std::move(pageNextBefore);
    return page + retained;
}

QList<ChatThread> InboxPages::applyOlderPage(const QList<ChatThread>& page, std::optional<QString> pageNextBefore,
                                             const QList<ChatThread>& shown)
{
    const QSet<QString> shownIds = inboxPageIds(shown);
    QList<ChatThread> merged = shown;
    for (const ChatThread& thread : page) {
        if (shownIds.contains(thread.id))
            continue;
        olderIds.insert(thread.id);
        merged.append(thread);
    }
    nextBefore = std::move(pageNextBefore);
    return merged;
}

} // namespace Presentation

/*
 * Keeps per thread the id of the newest message the user read and lays it over thread lists. Ids
 * are compared by ChatMessageId::numericValue; where either id has no numeric value, record
 * overwrites the mark and applied marks read only on an exact id match.
 */
#include "Presentation/Chat/ChatReads.h"

#include "Presentation/Chat/ChatMessageId.h"

namespace Presentation {

void ChatReads::record(const Domain::ChatThread& thread)
{
    // A thread without messages leaves its mark as it is.
    if (!thread.latestMessage)
        return;
    const QString& latest = thread.latestMessage->id;
    const auto found = newest.constFind(thread.id);
    if (found != newest.constEnd()) {
        const auto recordedValue = ChatMessageId::numericValue(*found);
        const auto latestValue = ChatMessageId::numericValue(latest);
        // Example: recorded "120", latest "115": kept at 120; latest "130": replaced.
        if (recordedValue && latestValue && *latestValue < *recordedValue)
            return;
    }
    newest.insert(thread.id, latest);
}

QList<Domain::ChatThread> ChatReads::applied(QList<Domain::ChatThread> threads) const
{
    // With no marks the list is returned untouched.
    if (newest.isEmpty())
        return threads;
    for (Domain::ChatThread& thread : threads) {
        if (!thread.latestMessage || thread.latestMessage->isRead)
            continue;
        const auto found = newest.constFind(thread.id);
        if (found == newest.constEnd())
            continue;
        const QString& latest = thread.latestMessage->id;
        const auto recordedValue = ChatMessageId::numericValue(*found);
        const auto latestValue = ChatMessageId::numericValue(latest);
        // Read when the latest is the marked one or older; a newer message stays unread.
        if (*found == latest || (recordedValue && latestValue && *latestValue < *recordedValue))
            thread.latestMessage->isRead = true;
    }
    return threads;
}

} // namespace Presentation

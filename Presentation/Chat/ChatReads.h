#pragma once

#include "Domain/Chat/ChatThread.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Presentation {

// The newest message the user has read per thread, while the inbox lives, so that a thread read here shows read
// whatever an older cached or fetched list says, until a newer message arrives. Kept in memory only.
struct ChatReads {
    // Thread id to message id.
    QHash<QString, QString> newest;

    // The user has read the thread up to its latest message; an older latest message never lowers the mark.
    void record(const Domain::ChatThread& thread);
    // The threads, in order, with the latest message of each thread read up to its mark shown read.
    QList<Domain::ChatThread> applied(QList<Domain::ChatThread> threads) const;

    bool operator==(const ChatReads&) const = default;
};

} // namespace Presentation

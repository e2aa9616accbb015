#pragma once

#include "Domain/Chat/MessageReaction.h"
#include "Support/Date.h"

#include <QList>
#include <QMap>
#include <QString>

namespace Domain {

// The reactions of a thread's messages that changed since a given time.
struct ReactionUpdates {
    // The server's time of the answer.
    Support::Date now;
    // For each message whose reactions changed, its whole current list.
    QMap<QString, QList<MessageReaction>> byMessage;

    bool operator==(const ReactionUpdates&) const = default;
};

} // namespace Domain

#pragma once

#include "Domain/Chat/ChatMessage.h"

#include <QList>

namespace Domain {

// One page of a thread's messages as the repository returns it.
struct MessagePage {
    // In the order received.
    QList<ChatMessage> messages;
    bool hasOlder = false;

    bool operator==(const MessagePage&) const = default;
};

} // namespace Domain

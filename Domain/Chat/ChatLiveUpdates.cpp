/*
 * The no-channel stream ends at once, yielding no event.
 */
#include "Domain/Chat/ChatLiveUpdates.h"

namespace Domain {

QCoro::AsyncGenerator<ChatLiveEvent> NoChatLiveUpdates::events(QString)
{
    co_return;
}

} // namespace Domain

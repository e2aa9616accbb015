#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatMessage.h"
#include "Domain/Chat/MessageQuote.h"

#include <QList>
#include <QString>
#include <optional>

namespace Presentation {

// The messages of one open conversation in display order: the server's messages by ascending numeric id, then
// the viewer's own messages still on their way (or failed), in the order they were sent. A plain value; its
// owner keeps it in an observable field.
struct ChatMessageList {
    QList<Domain::ChatMessage> items;

    // The last and first message the server has; newer and older pages are asked for around them.
    std::optional<Domain::ChatMessage> newestSent() const;
    std::optional<Domain::ChatMessage> oldestSent() const;

    // Folds a page or a live batch in: an incoming message replaces the listed one with its id, and the server's
    // echo of a message still sending (same author and text, newer than the newest listed) takes its place.
    // True when a new newest message arrived.
    bool merge(const QList<Domain::ChatMessage>& incoming);
    // Puts the messages of an older page that are not listed yet in front, in their order.
    void prependOlder(const QList<Domain::ChatMessage>& older);
    // The first message with the id becomes `message`, in its place.
    void replace(const QString& id, const Domain::ChatMessage& message);
    void remove(const QString& id);
    bool contains(const QString& id) const;
    // The quoted message as listed, or one rebuilt from the quote when it is not.
    Domain::ChatMessage message(const Domain::MessageQuote& quote, const QString& threadId) const;
    // At most five accounts to offer for the "@" mention being typed at the end of `text`: the thread's people,
    // then the authors of the listed messages from the newest, each once, never the viewer or the bot.
    QList<Domain::Account> mentionCandidates(const QString& text, const QList<Domain::Account>& people,
                                             const std::optional<QString>& viewerId) const;

    bool operator==(const ChatMessageList&) const = default;
};

} // namespace Presentation

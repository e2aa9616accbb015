/*
 * Builds the quote stored with a reply from the answered message. Its text is clipped to at most
 * `maximumLength` graphemes, so no character is cut in half.
 */
#include "Domain/Chat/MessageQuote.h"

#include "Domain/Chat/ChatMessage.h"
#include "Support/Text/TextMeasures.h"

namespace Domain {

MessageQuote MessageQuote::of(const ChatMessage& message)
{
    MessageQuote quote;
    quote.messageId = message.id;
    quote.authorId = message.authorId;
    if (message.author)
        quote.username = message.author->username;
    quote.text = Support::Text::clippedToGraphemes(message.textAroundPicture(), maximumLength);
    quote.hasPicture = message.meme.has_value() || message.pictureURL().has_value();
    // A quote made from a message is never marked deleted.
    quote.isDeleted = false;
    return quote;
}

} // namespace Domain

#pragma once

#include <QString>
#include <optional>

namespace Domain {

struct ChatMessage;

// The short quote of the message that another message answers.
struct MessageQuote {
    // A quote made on the device holds at most this many characters of the quoted text.
    static constexpr qsizetype maximumLength = 140;

    QString messageId;
    std::optional<QString> authorId;
    std::optional<QString> username;
    QString text;
    // The quoted message carries a meme or a picture.
    bool hasPicture = false;
    bool isDeleted = false;

    // The quote of `message`: its words around the picture link, clipped to whole characters.
    static MessageQuote of(const ChatMessage& message);

    bool operator==(const MessageQuote&) const = default;
};

} // namespace Domain

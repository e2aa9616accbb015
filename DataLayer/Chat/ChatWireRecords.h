#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Wire/FeedMemeDTO.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The answers of the chat endpoints. Only read, never written. Identity keys are required; everything else may
// be missing or null. A text field holding another JSON kind fails its record; inside a lossy list that only
// empties the slot.
namespace DataLayer {

// One emoji on one message; "emoji" and "count" are required.
struct MessageReactionDTO {
    QString emoji;
    FlexibleInt count;
    std::optional<QList<FlexibleString>> accountIds; // "account_ids"

    static MessageReactionDTO fromJson(const QJsonValue& json);
};

// The quoted message inside a reply.
struct MessageQuoteDTO {
    FlexibleString id;
    std::optional<FlexibleString> accountId; // "account_id"
    std::optional<QString> username;
    std::optional<QString> text;
    std::optional<FlexibleBool> hasPicture; // "has_picture"
    std::optional<FlexibleBool> deleted;

    static MessageQuoteDTO fromJson(const QJsonValue& json);
};

// One chat message.
struct MessageDTO {
    FlexibleString id;
    std::optional<FlexibleString> threadId;
    std::optional<FlexibleString> accountId;
    std::optional<QString> text;
    std::optional<QString> createdAt;                        // the server's date text
    std::optional<FeedMemeDTO> memeAttachment;              // "meme_attachment"; a bad one fails the message
    std::optional<QList<Lossy<UserRowDTO>>> mentionedUsers; // "mentioned_users"
    std::optional<FlexibleBool> isRead;
    std::optional<UserRowDTO> user; // the author's row; a bad one fails the message
    std::optional<QList<Lossy<MessageReactionDTO>>> reactions;
    // "reply_to": a value that is no quote only loses the quote.
    Lossy<MessageQuoteDTO> replyTo;

    static MessageDTO fromJson(const QJsonValue& json);
};

// A chat: a direct chat, a group or a public room.
struct ThreadDTO {
    // One member; keys are the field names.
    struct ParticipantDTO {
        std::optional<AccountDTO> account;
        std::optional<FlexibleBool> isMuted;
        std::optional<FlexibleBool> isPinned;
        std::optional<FlexibleBool> inviteAccepted;

        static ParticipantDTO fromJson(const QJsonValue& json);
    };

    FlexibleString id;
    std::optional<QString> name;
    std::optional<QString> imageUrl;
    std::optional<FlexibleString> ownerId;
    std::optional<FlexibleBool> isPublic;
    std::optional<FlexibleInt> lastMessageSentAt; // seconds since 1970
    std::optional<QList<Lossy<ParticipantDTO>>> participants;
    std::optional<FlexibleInt> participantCount;
    std::optional<MessageDTO> latestMessage; // "latest_message"; a bad one fails the thread
    std::optional<MessageDTO> pinnedMessage; // a bad one fails the thread
    std::optional<QString> emoji;
    std::optional<QString> color; // hexadecimal text
    std::optional<FlexibleInt> minimumScore;
    std::optional<QString> createdAt; // the server's date text

    static ThreadDTO fromJson(const QJsonValue& json);
};

// A page of one thread's messages.
struct MessagesDTO {
    std::optional<QList<Lossy<MessageDTO>>> messages;
    std::optional<QList<Lossy<UserRowDTO>>> participants;

    static MessagesDTO fromJson(const QJsonValue& json);
};

// The reactions changed since a given time.
struct ReactionUpdatesDTO {
    struct Update {
        FlexibleString messageId; // "message_id", required
        std::optional<QList<Lossy<MessageReactionDTO>>> reactions;

        static Update fromJson(const QJsonValue& json);
    };

    std::optional<FlexibleInt> now; // the server's time, seconds since 1970
    std::optional<QList<Lossy<Update>>> updates;

    static ReactionUpdatesDTO fromJson(const QJsonValue& json);
};

// The paging part of the inbox answer: the "metadata" object inside the envelope's "status".
struct InboxPageDTO {
    struct Metadata {
        std::optional<QString> nextBefore; // "next_before"
        static Metadata fromJson(const QJsonValue& json);
    };

    // The non-empty cursor of the next, older page; none when the status carries no readable metadata or
    // names none.
    static std::optional<QString> cursor(const EnvelopeStatusDTO& status);
};

using ThreadListDTO = QList<Lossy<ThreadDTO>>;

} // namespace DataLayer

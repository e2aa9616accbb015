/*
 * Turns the JSON answers of the chat endpoints into wire records, one fromJson per record. Each
 * takes the value as an object through Wire::object, labelled with the record's name, then reads
 * each key with required or optional. Nested records and lossy lists go through the same template
 * readers, so reading a thread also reads its participants, messages, quotes and reactions in one
 * pass. The keys mix camelCase and snake_case, and each string must match the server's key
 * exactly. InboxPageDTO::cursor is the only reader here that catches a parse failure instead of
 * passing it on.
 */
#include "DataLayer/Chat/ChatWireRecords.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

using Wire::optional;
using Wire::required;

MessageReactionDTO MessageReactionDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MessageReactionDTO"));
    return MessageReactionDTO{required<QString>(o, QStringLiteral("emoji")), required<FlexibleInt>(o, QStringLiteral("count")),
                              optional<QList<FlexibleString>>(o, QStringLiteral("account_ids"))};
}

MessageQuoteDTO MessageQuoteDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MessageQuoteDTO"));
    return MessageQuoteDTO{required<FlexibleString>(o, QStringLiteral("id")),
                           optional<FlexibleString>(o, QStringLiteral("account_id")),
                           optional<QString>(o, QStringLiteral("username")),
                           optional<QString>(o, QStringLiteral("text")),
                           optional<FlexibleBool>(o, QStringLiteral("has_picture")),
                           optional<FlexibleBool>(o, QStringLiteral("deleted"))};
}

MessageDTO MessageDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MessageDTO"));
    // The trailing {} leaves replyTo at its default. It is filled below because replyTo is a
    // Lossy, not an optional, so it cannot take the optional reader's result directly.
    MessageDTO message{required<FlexibleString>(o, QStringLiteral("id")),
                       optional<FlexibleString>(o, QStringLiteral("threadId")),
                       optional<FlexibleString>(o, QStringLiteral("accountId")),
                       optional<QString>(o, QStringLiteral("text")),
                       optional<QString>(o, QStringLiteral("createdAt")),
                       optional<FeedMemeDTO>(o, QStringLiteral("meme_attachment")),
                       optional<QList<Lossy<UserRowDTO>>>(o, QStringLiteral("mentioned_users")),
                       optional<FlexibleBool>(o, QStringLiteral("isRead")),
                       optional<UserRowDTO>(o, QStringLiteral("user")),
                       optional<QList<Lossy<MessageReactionDTO>>>(o, QStringLiteral("reactions")),
                       {}};
    // An absent reply_to keeps the default-constructed quote. A present one is stored as the Lossy
    // wrapper, whatever that reading produced, while a bad meme_attachment or user above still
    // fails the whole message.
    if (const std::optional<Lossy<MessageQuoteDTO>> quote = optional<Lossy<MessageQuoteDTO>>(o, QStringLiteral("reply_to")))
        message.replyTo = *quote;
    return message;
}

ThreadDTO::ParticipantDTO ThreadDTO::ParticipantDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ParticipantDTO"));
    return ParticipantDTO{optional<AccountDTO>(o, QStringLiteral("account")),
                          optional<FlexibleBool>(o, QStringLiteral("isMuted")),
                          optional<FlexibleBool>(o, QStringLiteral("isPinned")),
                          optional<FlexibleBool>(o, QStringLiteral("inviteAccepted"))};
}

ThreadDTO ThreadDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ThreadDTO"));
    // Only id is required. latest_message and pinnedMessage are read as full MessageDTOs, so their
    // own required id and strict fields apply inside a thread too, while participants are a lossy
    // list.
    return ThreadDTO{required<FlexibleString>(o, QStringLiteral("id")),
                     optional<QString>(o, QStringLiteral("name")),
                     optional<QString>(o, QStringLiteral("imageUrl")),
                     optional<FlexibleString>(o, QStringLiteral("ownerId")),
                     optional<FlexibleBool>(o, QStringLiteral("isPublic")),
                     optional<FlexibleInt>(o, QStringLiteral("lastMessageSentAt")),
                     optional<QList<Lossy<ParticipantDTO>>>(o, QStringLiteral("participants")),
                     optional<FlexibleInt>(o, QStringLiteral("participantCount")),
                     optional<MessageDTO>(o, QStringLiteral("latest_message")),
                     optional<MessageDTO>(o, QStringLiteral("pinnedMessage")),
                     optional<QString>(o, QStringLiteral("emoji")),
                     optional<QString>(o, QStringLiteral("color")),
                     optional<FlexibleInt>(o, QStringLiteral("minimumScore")),
                     optional<QString>(o, QStringLiteral("createdAt"))};
}

MessagesDTO MessagesDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MessagesDTO"));
    // Both lists are optional as well as lossy, so a page without a messages key comes back with
    // no list at all rather than an empty one.
    return MessagesDTO{optional<QList<Lossy<MessageDTO>>>(o, QStringLiteral("messages")),
                       optional<QList<Lossy<UserRowDTO>>>(o, QStringLiteral("participants"))};
}

ReactionUpdatesDTO::Update ReactionUpdatesDTO::Update::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReactionUpdatesDTO.Update"));
    // message_id is required, so an update without it fails. Inside the lossy updates list below,
    // that costs only that one entry.
    return Update{required<FlexibleString>(o, QStringLiteral("message_id")),
                  optional<QList<Lossy<MessageReactionDTO>>>(o, QStringLiteral("reactions"))};
}

ReactionUpdatesDTO ReactionUpdatesDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReactionUpdatesDTO"));
    return ReactionUpdatesDTO{optional<FlexibleInt>(o, QStringLiteral("now")),
                              optional<QList<Lossy<Update>>>(o, QStringLiteral("updates"))};
}

InboxPageDTO::Metadata InboxPageDTO::Metadata::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("InboxPageDTO.Metadata"));
    return Metadata{optional<QString>(o, QStringLiteral("next_before"))};
}

std::optional<QString> InboxPageDTO::cursor(const EnvelopeStatusDTO& status)
{
    // A status without metadata names no next page.
    if (!status.metadata)
        return std::nullopt;
    try {
        // Wire::read throws JsonError when the metadata is not a readable Metadata. The catch
        // below turns that into the end of paging, so a malformed metadata does not fail the inbox
        // read.
        const Metadata metadata = Wire::read<Metadata>(*status.metadata);
        // An empty next_before counts as no cursor, so an empty text is never handed back as a
        // page cursor.
        if (metadata.nextBefore && !metadata.nextBefore->isEmpty())
            return metadata.nextBefore;
    } catch (const Support::Json::JsonError&) {
        // Metadata of another form names no further page.
    }
    return std::nullopt;
}

} // namespace DataLayer

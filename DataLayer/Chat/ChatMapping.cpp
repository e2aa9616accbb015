/*
 * Maps the server's chat answers into domain threads, messages and reactions. Thread lists and
 * message pages are decoded from their envelopes, and each lossy record that failed to decode is
 * skipped. Each remaining record is mapped with defaults for absent flags, and records whose id is
 * empty or "0" are dropped. Thread participants, or a page's participants, are indexed by id so
 * that a message without its own author object can borrow one. Server text has HTML entities
 * decoded.
 */
#include "DataLayer/Chat/ChatMapping.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/ServerDate.h"
#include "DataLayer/Creation/SecureURL.h"
#include "Support/Text/Trimming.h"

namespace DataLayer {

namespace {

bool isUsableChatId(const QString& id)
{
    // An empty id and "0" both count as no id.
    return !id.isEmpty() && id != u"0";
}

bool chatFlag(const std::optional<FlexibleBool>& flag, bool absent)
{
    // An absent flag takes the caller's default: callers pass true for inviteAccepted and isRead,
    // and false for the rest.
    return flag ? flag->value : absent;
}

std::optional<Domain::Account> mappedChatAccount(const AccountDTO& dto)
{
    try {
        // An account that mapAccount refuses becomes none, so one bad account drops only its
        // participant or its author, never the whole thread or message.
        return mapAccount(dto);
    } catch (const APIError&) {
        return std::nullopt;
    }
}

std::optional<QString> nonEmptyChatText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<Support::Date> chatServerDate(const std::optional<QString>& text)
{
    return text ? parseServerDate(*text) : std::nullopt;
}

QMap<QString, Domain::Account> peopleById(const QList<Domain::Account>& accounts)
{
    QMap<QString, Domain::Account> people;
    for (const Domain::Account& account : accounts) {
        // On duplicate ids the first account wins.
        if (!people.contains(account.id))
            people.insert(account.id, account);
    }
    return people;
}

} // namespace

QString decodeServerEntities(QString text)
{
    static const std::pair<QString, QString> entities[] = {
        {QStringLiteral("&lt;"), QStringLiteral("<")},    {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")}, {QStringLiteral("&#039;"), QStringLiteral("'")},
        {QStringLiteral("&#39;"), QStringLiteral("'")},   {QStringLiteral("&amp;"), QStringLiteral("&")},
    };
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
    for (const auto& [entity, character] : entities)
        text.replace(entity, character);
    return text;
}

std::optional<Domain::ChatParticipant> mapChatParticipant(const ThreadDTO::ParticipantDTO& dto)
{
    if (!dto.account)
        return std::nullopt;
    std::optional<Domain::Account> account = mappedChatAccount(*dto.account);
    if (!account)
        return std::nullopt;
    // Mute defaults to false and invite acceptance to true when the server leaves them out.
    return Domain::ChatParticipant{std::move(*account), chatFlag(dto.isMuted, false), chatFlag(dto.inviteAccepted, true)};
}

std::optional<Domain::ChatThread> mapChatThread(const ThreadDTO& dto, const std::optional<QString>& viewerId)
{
    if (!isUsableChatId(dto.id.value))
        return std::nullopt;
    Domain::ChatThread thread;
    thread.id = dto.id.value;

    const ThreadDTO::ParticipantDTO* viewerEntry = nullptr;
    if (dto.participants) {
        for (const Lossy<ThreadDTO::ParticipantDTO>& entry : *dto.participants) {
            if (!entry.value)
                continue;
            // The viewer's entry is the one whose account id equals viewerId; with no viewerId, an
            // entry without an account counts. The first match is kept even if its account later
            // fails to map, because isPinned reads from it.
            const bool isViewer = entry.value->account ? viewerId && entry.value->account->id.value == *viewerId : !viewerId;
            if (isViewer && !viewerEntry)
                viewerEntry = &*entry.value;
            std::optional<Domain::ChatParticipant> member = mapChatParticipant(*entry.value);
            if (!member)
                continue;
            // Participants are de-duplicated by account id, keeping the first.
            const bool known = std::any_of(thread.participants.cbegin(), thread.participants.cend(),
                                           [&](const Domain::ChatParticipant& p) { return p.account.id == member->account.id; });
            if (!known)
                thread.participants.append(std::move(*member));
        }
    }
    QList<Domain::Account> accounts;
    for (const Domain::ChatParticipant& member : thread.participants)
        accounts.append(member.account);
    // This index of the thread's participants lets the latest and pinned messages fall back to a
    // known author.
    const QMap<QString, Domain::Account> people = peopleById(accounts);

    if (dto.name) {
        // A name that is only whitespace leaves the thread unnamed.
        const QString name = Support::Text::trimmedWhitespace(*dto.name);
        if (!name.isEmpty())
            thread.name = name;
    }
    if (dto.imageUrl && !dto.imageUrl->isEmpty())
        thread.imageURL = strictURL(*dto.imageUrl);
    if (dto.ownerId && isUsableChatId(dto.ownerId->value))
        thread.ownerId = dto.ownerId->value;
    if (dto.latestMessage)
        thread.latestMessage = mapChatMessage(*dto.latestMessage, thread.id, people);
    if (dto.pinnedMessage)
        thread.pinnedMessage = mapChatMessage(*dto.pinnedMessage, thread.id, people);
    thread.isPublic = chatFlag(dto.isPublic, false);
    // Pinning is per viewer: it comes from the viewer's participant entry and is false when there
    // is none.
    thread.isPinned = viewerEntry && chatFlag(viewerEntry->isPinned, false);
    // The value is Unix seconds. Zero or a negative value leaves lastActivity unset, while 1 gives
    // one second past the epoch.
    if (dto.lastMessageSentAt && dto.lastMessageSentAt->value >= 1)
        thread.lastActivity = Support::Date::fromUnixSeconds(double(dto.lastMessageSentAt->value));
    thread.emoji = nonEmptyChatText(dto.emoji);
    thread.colorHex = nonEmptyChatText(dto.color);
    // An absent minimum score means 0.
    thread.minimumScore = dto.minimumScore ? dto.minimumScore->value : 0;
    thread.createdAt = chatServerDate(dto.createdAt);
    // Server answers never mark a thread unread here.
    thread.isMarkedUnread = false;
    if (dto.participantCount)
        thread.participantCount = dto.participantCount->value;
    return thread;
}

QList<Domain::ChatThread> mapChatThreads(const std::optional<ThreadListDTO>& records, const std::optional<QString>& viewerId)
{
    QList<Domain::ChatThread> threads;
    if (!records)
        return threads;
    for (const Lossy<ThreadDTO>& record : *records) {
        if (!record.value)
            continue;
        if (std::optional<Domain::ChatThread> thread = mapChatThread(*record.value, viewerId))
            threads.append(std::move(*thread));
    }
    return threads;
}

QList<Domain::ChatThread> mapThreadList(const QByteArray& answer, const std::optional<QString>& viewerId)
{
    return mapChatThreads(decodeEnvelopeIfPresent<ThreadListDTO>(answer), viewerId);
}

std::optional<Domain::ChatMessage> mapChatMessage(const MessageDTO& dto, const QString& threadId,
                                                  const QMap<QString, Domain::Account>& people)
{
    if (!isUsableChatId(dto.id.value))
        return std::nullopt;
    Domain::ChatMessage message;
    message.id = dto.id.value;
    // The message's own thread id is preferred; the caller's thread id is used only when it is
    // absent.
    message.threadId = dto.threadId ? dto.threadId->value : threadId;
    // An absent account id leaves authorId empty.
    message.authorId = dto.accountId ? dto.accountId->value : QString();
    if (dto.user && dto.user->account)
        message.author = mappedChatAccount(*dto.user->account);
    // The author falls back to people only when the embedded account is missing or fails to map.
    if (!message.author) {
        const auto known = people.constFind(message.authorId);
        if (known != people.constEnd())
            message.author = *known;
    }
    // Absent text becomes empty. Entities are decoded before trimming, so whitespace left after
    // decoding is trimmed as well.
    message.text = Support::Text::trimmedWhitespaceAndNewlines(decodeServerEntities(dto.text.value_or(QString())));
    if (dto.memeAttachment)
        message.meme = mapFeedMeme(*dto.memeAttachment);
    message.createdAt = chatServerDate(dto.createdAt);
    message.mentions = mapAccountRows(dto.mentionedUsers);
    // A message whose read flag is absent counts as read.
    message.isRead = chatFlag(dto.isRead, true);
    // Every message mapped from the server is marked sent.
    message.state = Domain::ChatMessage::State::sent;
    message.reactions = mapMessageReactions(dto.reactions);
    if (const std::optional<MessageQuoteDTO>& quote = dto.replyTo.value) {
        // The quoted text is entity-decoded but, unlike the message text, not trimmed.
        message.replyTo = Domain::MessageQuote{quote->id.value,
                                               quote->accountId ? std::optional<QString>(quote->accountId->value) : std::nullopt,
                                               quote->username,
                                               decodeServerEntities(quote->text.value_or(QString())),
                                               chatFlag(quote->hasPicture, false),
                                               chatFlag(quote->deleted, false)};
    }
    return message;
}

QList<Domain::ChatMessage> mapMessageList(const QByteArray& answer, const QString& threadId)
{
    const MessagesDTO page = decodeEnvelope<MessagesDTO>(answer);
    // The page's participants are indexed before the messages are mapped, so every message on the
    // page can borrow its author from them.
    const QMap<QString, Domain::Account> people = peopleById(mapAccountRows(page.participants));
    QList<Domain::ChatMessage> messages;
    if (!page.messages)
        return messages;
    for (const Lossy<MessageDTO>& record : *page.messages) {
        if (!record.value)
            continue;
        if (std::optional<Domain::ChatMessage> message = mapChatMessage(*record.value, threadId, people))
            messages.append(std::move(*message));
    }
    return messages;
}

QList<Domain::MessageReaction> mapMessageReactions(const std::optional<QList<Lossy<MessageReactionDTO>>>& records)
{
    QList<Domain::MessageReaction> reactions;
    if (!records)
        return reactions;
    for (const Lossy<MessageReactionDTO>& record : *records) {
        // Records that failed to decode or have a count below 1 are skipped. Absent account ids
        // give an empty list.
        if (!record.value || record.value->count.value < 1)
            continue;
        QStringList accountIds;
        for (const FlexibleString& id : record.value->accountIds.value_or(QList<FlexibleString>{}))
            accountIds.append(id.value);
        reactions.append(Domain::MessageReaction{record.value->emoji, record.value->count.value, accountIds});
    }
    return reactions;
}

Domain::ReactionUpdates mapReactionUpdates(const ReactionUpdatesDTO& dto, qint64 since)
{
    Domain::ReactionUpdates updates;
    if (dto.updates) {
        for (const Lossy<ReactionUpdatesDTO::Update>& update : *dto.updates) {
            // Each decoded update maps its message id to its reactions; an update without a
            // reactions list gives an empty list.
            if (update.value)
                updates.byMessage.insert(update.value->messageId.value, mapMessageReactions(update.value->reactions));
        }
    }
    // The server's own time is used when it is present, otherwise `since`; both are Unix seconds.
    updates.now = Support::Date::fromUnixSeconds(double(dto.now ? dto.now->value : since));
    return updates;
}

} // namespace DataLayer

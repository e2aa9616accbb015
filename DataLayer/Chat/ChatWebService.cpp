/*
 * Builds the chat requests to MemeAPI and reads their answers into wire records. Each method
 * copies m_api before suspending and sends one request; mediaURL first base64-encodes the picture
 * in a pool. Depending on the method, it returns the raw answer bytes for the repository to decode
 * and cache, decodes an envelope, or only checks the status. Most reads are GETs with the
 * networkOnly cache policy through chatGet, and most changes POST a JSON body. Lossy record lists
 * shrink to their kept records through keptChatRecords.
 */
#include "DataLayer/Chat/ChatWebService.h"

#include "DataLayer/Api/Base64Text.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Wire/MediaURLDTO.h"
#include "Support/Text/Trimming.h"

#include <QStringDecoder>

namespace DataLayer {

namespace {

// Every chat read bypasses any HTTP cache. The optional timeout is handed on unchanged.
APIRequest chatGet(const char* path, APIRequest::Query query, std::optional<double> timeout = std::nullopt)
{
    return APIRequest::get(QString::fromLatin1(path), std::move(query), APIRequest::CachePolicy::networkOnly, timeout);
}

// An absent list gives an empty list. Otherwise only the records that decoded are kept.
template<typename T>
QList<T> keptChatRecords(const std::optional<QList<Lossy<T>>>& records)
{
    return records ? kept(*records) : QList<T>{};
}

} // namespace

ChatWebService::ChatWebService(std::shared_ptr<MemeAPI> api) : m_api(std::move(api)) {}

// Returns the undecoded bytes so the repository can both map them and store them as they came.
Support::Task<QByteArray> ChatWebService::threads(QString accountId, std::optional<QString> before) const
{
    const auto api = m_api;
    APIRequest::Query query{{QStringLiteral("account_id"), accountId}};
    if (before)
        query.insert(QStringLiteral("before"), *before);
    APIRequest request = chatGet("messaging/threads/get.php", query, listTimeout);
    co_return co_await api->send(std::move(request));
}

Support::Task<std::optional<ThreadDTO>> ChatWebService::thread(QString accountId, QString threadId) const
{
    const auto api = m_api;
    APIRequest request = chatGet("messaging/threads/get_by_id.php",
                                 {{QStringLiteral("account_id"), accountId}, {QStringLiteral("thread_id"), threadId}});
    const QByteArray answer = co_await api->send(std::move(request));
    // Reads only the status first, so a refusal gives none instead of an error.
    bool refused = false;
    try {
        refused = !detail::readAnswer<StatusOnlyDTO>(answer).status.isSuccess();
    } catch (const APIError&) {
        // Not even a status: the envelope reader below names the fault.
    }
    // When the status could not be read at all, `refused` stays false and decodeEnvelope throws
    // its own decoding error.
    if (refused)
        co_return std::nullopt;
    co_return decodeEnvelope<ThreadDTO>(answer);
}

// Asks for the summary form of the public list and, like the inbox, uses the longer list timeout.
Support::Task<QByteArray> ChatWebService::publicThreads(QString accountId) const
{
    const auto api = m_api;
    APIRequest request = chatGet("messaging/threads/get_public.php",
                                 {{QStringLiteral("account_id"), accountId}, {QStringLiteral("summary"), QStringLiteral("1")}},
                                 listTimeout);
    co_return co_await api->send(std::move(request));
}

// Used with a caller-chosen path. A missing data field gives an empty list rather than an error.
Support::Task<QList<ThreadDTO>> ChatWebService::threadList(QString path, QString accountId, std::optional<double> timeout) const
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(path, {{QStringLiteral("account_id"), accountId}},
                                         APIRequest::CachePolicy::networkOnly, timeout);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return keptChatRecords(decodeEnvelopeIfPresent<ThreadListDTO>(answer));
}

// A GET that changes state: "should_mute" goes as "1" or "0" in the query, and only the status of
// the answer is checked.
Support::Task<void> ChatWebService::setMuted(bool muted, QString accountId, QString threadId) const
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(QStringLiteral("messaging/threads/mute.php"),
                                         {{QStringLiteral("account_id"), accountId},
                                          {QStringLiteral("thread_id"), threadId},
                                          {QStringLiteral("should_mute"), muted ? QStringLiteral("1") : QStringLiteral("0")}},
                                         APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    checkStatus(co_await api->send(std::move(request)));
}

// The answer is a bare JSON list, not an envelope. Up to 50 rows are requested per search.
Support::Task<QList<Lossy<UserRowDTO>>> ChatWebService::messagingList(QString accountId, QString searchText) const
{
    const auto api = m_api;
    APIRequest request = chatGet("follower/get_messaging_list.php", {{QStringLiteral("account_id"), accountId},
                                                                     {QStringLiteral("search_text"), searchText},
                                                                     {QStringLiteral("page_size"), QStringLiteral("50")}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeJSON<QList<Lossy<UserRowDTO>>>(answer);
}

// Sends at most one cursor, and the tail wins: given both tail "m5" and head "m9", only
// tail_message_id=m5 is sent.
Support::Task<QByteArray> ChatWebService::messages(QString accountId, QString threadId, std::optional<QString> tailMessageId,
                                                   std::optional<QString> headMessageId) const
{
    const auto api = m_api;
    APIRequest::Query query{{QStringLiteral("thread_id"), threadId}, {QStringLiteral("account_id"), accountId}};
    if (tailMessageId)
        query.insert(QStringLiteral("tail_message_id"), *tailMessageId);
    else if (headMessageId)
        query.insert(QStringLiteral("head_message_id"), *headMessageId);
    APIRequest request = chatGet("messaging/messages/get.php", query);
    co_return co_await api->send(std::move(request));
}

// `since` goes as decimal text, for example 1700000000.
Support::Task<ReactionUpdatesDTO> ChatWebService::reactionUpdates(QString threadId, qint64 since) const
{
    const auto api = m_api;
    APIRequest request = chatGet("messaging/messages/reactions.php",
                                 {{QStringLiteral("thread_id"), threadId}, {QStringLiteral("since"), QString::number(since)}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<ReactionUpdatesDTO>(answer);
}

// Returns the server's plain-text verdict on a link, trimmed. Invalid UTF-8 or a blank body means
// no problem.
Support::Task<std::optional<QString>> ChatWebService::linkProblem(QUrl url) const
{
    const auto api = m_api;
    APIRequest request = chatGet("messaging/verify_url.php", {{QStringLiteral("u"), url.toString(QUrl::FullyEncoded)}});
    const QByteArray answer = co_await api->send(std::move(request));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(answer);
    // A stateless decoder over the whole answer leaves nothing pending, so hasError covers every
    // byte.
    if (decoder.hasError())
        co_return std::nullopt;
    const QString problem = Support::Text::trimmedWhitespaceAndNewlines(text);
    if (problem.isEmpty())
        co_return std::nullopt;
    co_return problem;
}

// A missing data field gives no participants rather than an error.
Support::Task<QList<ThreadDTO::ParticipantDTO>> ChatWebService::participants(QString threadId) const
{
    const auto api = m_api;
    APIRequest request = chatGet("messaging/threads/get_participants.php", {{QStringLiteral("thread_id"), threadId}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return keptChatRecords(decodeEnvelopeIfPresent<QList<Lossy<ThreadDTO::ParticipantDTO>>>(answer));
}

// With exactly one id, ["a"] sends "participant_account_id": "a". Any other count, including zero,
// sends a "participants" array: ["a","b"] sends ["a","b"].
Support::Task<ThreadDTO> ChatWebService::startChat(QString accountId, QStringList participantIds) const
{
    const auto api = m_api;
    APIRequest::Body body{{QStringLiteral("account_id"), accountId}};
    if (participantIds.size() == 1) {
        body.insert(QStringLiteral("participant_account_id"), participantIds.first());
    } else {
        JSONValue::Array ids;
        for (const QString& id : participantIds)
            ids.append(JSONValue(id));
        body.insert(QStringLiteral("participants"), JSONValue::array(ids));
    }
    APIRequest request = APIRequest::post(QStringLiteral("messaging/threads/add.php"), body);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<ThreadDTO>(answer);
}

// Each mention range goes as a two-number array, so offset 4 and length 5 becomes [4,5]. An empty
// list still sends [].
Support::Task<MessageDTO> ChatWebService::send(QString text, QList<Domain::CommentText::MentionRange> mentionRanges,
                                               QString threadId, QString accountId,
                                               std::optional<QString> replyToMessageId) const
{
    const auto api = m_api;
    JSONValue::Array ranges;
    for (const Domain::CommentText::MentionRange& range : mentionRanges)
        ranges.append(JSONValue::array({JSONValue(range.offset), JSONValue(range.length)}));
    APIRequest::Body body{{QStringLiteral("thread_id"), threadId},
                          {QStringLiteral("account_id"), accountId},
                          {QStringLiteral("message_text"), text},
                          {QStringLiteral("mentioned_ranges"), JSONValue::array(ranges)}};
    // The reply field is left out, not sent as null, when there is no reply.
    if (replyToMessageId)
        body.insert(QStringLiteral("reply_to_message_id"), *replyToMessageId);
    APIRequest request = APIRequest::post(QStringLiteral("messaging/messages/add.php"), body);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<MessageDTO>(answer);
}

// No emoji sends JSON null under "emoji". The answer is a single update, not the full reaction
// poll.
Support::Task<ReactionUpdatesDTO::Update> ChatWebService::react(std::optional<QString> emoji, QString messageId) const
{
    const auto api = m_api;
    const APIRequest::Body body{{QStringLiteral("message_id"), messageId},
                                {QStringLiteral("emoji"), emoji ? JSONValue(*emoji) : JSONValue::null()}};
    APIRequest request = APIRequest::post(QStringLiteral("messaging/messages/react.php"), body);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<ReactionUpdatesDTO::Update>(answer);
}

// The base64 text is built in a pool before the request. The directory field is left out when none
// is given, and the link comes back as unchecked text.
Support::Task<QString> ChatWebService::mediaURL(QByteArray picture, std::optional<QString> directory) const
{
    const auto api = m_api;
    QString media = co_await base64TextInPool(std::move(picture));
    APIRequest::Body body{{QStringLiteral("media_data"), std::move(media)}};
    if (directory)
        body.insert(QStringLiteral("directory"), *directory);
    APIRequest request = APIRequest::post(QStringLiteral("upload/get_media_url.php"), body);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<MediaURLDTO>(answer).mediaURL;
}

// Only the status of the answer is checked; its data is never read.
Support::Task<void> ChatWebService::postAction(QString path, APIRequest::Body body) const
{
    const auto api = m_api;
    APIRequest request = APIRequest::post(path, body);
    checkStatus(co_await api->send(std::move(request)));
}

} // namespace DataLayer

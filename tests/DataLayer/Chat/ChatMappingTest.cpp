/*
 * Turns chat wire rows into domain threads, messages, reactions and inbox cursors, and checks
 * every field of the result. JSON text is parsed, read into DTOs with fromJson or Wire::read, then
 * handed to the map functions; the list mappers instead take whole envelope bytes, so they also
 * cover status codes, missing data and malformed input, which surface as APIError kinds. The
 * helpers at the top supply the parsing, the default viewer "42", the fallback thread id "t" and
 * the success envelope that the cases share.
 */
#include "DataLayer/Chat/ChatMapping.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/ServerDate.h"
#include "DataLayer/Kit/ApiErrorOf.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::ChatMessage;
using Domain::ChatThread;
using Domain::MessageQuote;
using Domain::MessageReaction;

namespace {

// A parse failure only records a failed expectation and the function goes on; the null document
// then yields an empty object. A top-level array is kept as an array, and any other document is
// returned as its object.
QJsonValue chatJson(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The viewer defaults to "42", so per-viewer fields such as isPinned are read from account 42's
// participant entry unless a case passes std::nullopt.
std::optional<ChatThread> thread(const char* json, const std::optional<QString>& viewer = QString("42"))
{
    return mapChatThread(ThreadDTO::fromJson(chatJson(json)), viewer);
}

// "t" is the thread id a message falls back to when its row names none, as the bare message
// further down shows.
std::optional<ChatMessage> message(const char* json, const QMap<QString, Domain::Account>& people = {})
{
    return mapChatMessage(MessageDTO::fromJson(chatJson(json)), "t", people);
}

// Each member becomes its id, plus "m" when muted and "?" when not joined, so a single list
// comparison checks order, duplicate removal and both flags; inviteAccepted 0 on account 42 gives
// "42?".
QStringList memberIds(const ChatThread& thread)
{
    QStringList ids;
    for (const auto& member : thread.participants)
        ids.append(member.account.id + (member.isMuted ? "m" : "") + (member.hasJoined ? "" : "?"));
    return ids;
}

// The data bytes are spliced in as they are, so a case can wrap arrays, objects or deliberately
// broken JSON in the same status-200 envelope.
QByteArray envelope(const QByteArray& data)
{
    return R"({"status": {"code": 200}, "data": )" + data + "}";
}

} // namespace

TEST(ChatMappingTest, Threads)
{
    // Ids, flags and counts arrive in loose forms ("yes", "12", 1, 0), and the participants
    // include account 3 twice (once as a number), an id "0", an entry without an account and a
    // bare string.
    const auto full = thread(R"({"id": 7, "name": " \tCrew\n ", "imageUrl": "https://x.example/c.png", "ownerId": "3",
        "isPublic": "yes", "lastMessageSentAt": 60, "participantCount": "12", "emoji": "🎉", "color": "ff0000",
        "minimumScore": "250", "createdAt": "2024-3-4 05:06:07",
        "participants": [{"account": {"id": "3"}, "isMuted": 1}, {"account": {"id": "42"}, "isPinned": true, "inviteAccepted": 0},
                         {"account": {"id": 3}, "isMuted": 0}, {"account": {"id": "0"}}, {"isPinned": false}, "x"],
        "latest_message": {"id": 9, "accountId": "3", "text": "yo"},
        "pinnedMessage": {"id": "0"}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, "7");
    // The same account twice keeps its first entry; members without a usable account are left out.
    EXPECT_EQ(memberIds(*full), (QStringList{"3m", "42?"}));
    // Spaces and tabs are trimmed, line breaks stay.
    EXPECT_EQ(full->name, QString("Crew\n"));
    EXPECT_EQ(full->imageURL, QUrl("https://x.example/c.png"));
    EXPECT_EQ(full->ownerId, QString("3"));
    EXPECT_TRUE(full->isPublic);
    // The thread-level isPinned comes from the viewer's own participant entry, where account 42
    // has "isPinned": true.
    EXPECT_TRUE(full->isPinned);
    EXPECT_EQ(full->lastActivity, Support::Date::fromUnixSeconds(60));
    EXPECT_EQ(full->participantCount, 12);
    EXPECT_EQ(full->emoji, QString("🎉"));
    EXPECT_EQ(full->colorHex, QString("ff0000"));
    EXPECT_EQ(full->minimumScore, 250);
    // The expected value is parsed from the same text; the check after it makes sure the parse
    // produced a date, since two empty optionals would also compare equal.
    EXPECT_EQ(full->createdAt, parseServerDate(u"2024-3-4 05:06:07"));
    EXPECT_TRUE(full->createdAt);
    EXPECT_FALSE(full->isMarkedUnread);
    // The latest message takes its author from the members and this thread's id; a pinned message of id "0" is none.
    ASSERT_TRUE(full->latestMessage);
    EXPECT_EQ(full->latestMessage->threadId, "7");
    EXPECT_EQ(full->latestMessage->author->id, "3");
    EXPECT_EQ(full->pinnedMessage, std::nullopt);

    // Blank names, empty strings, owner "0", a zero timestamp and a null colour all read as
    // absent; minimumScore falls back to 0, while participantCount stays empty.
    const auto bare = thread(R"({"id": "8", "name": "   ", "imageUrl": "", "ownerId": "0", "lastMessageSentAt": 0,
        "emoji": "", "color": null})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->name, std::nullopt);
    EXPECT_EQ(bare->imageURL, std::nullopt);
    EXPECT_EQ(bare->ownerId, std::nullopt);
    EXPECT_EQ(bare->lastActivity, std::nullopt);
    EXPECT_EQ(bare->emoji, std::nullopt);
    EXPECT_EQ(bare->colorHex, std::nullopt);
    EXPECT_EQ(bare->participantCount, std::nullopt);
    EXPECT_EQ(bare->minimumScore, 0);
    EXPECT_FALSE(bare->isPublic || bare->isPinned);
    // A link containing a space is dropped rather than kept in some mangled form.
    EXPECT_EQ(thread(R"({"id": 8, "imageUrl": "http://a b"})")->imageURL, std::nullopt);
    // Negative timestamps read as no activity at all.
    EXPECT_EQ(thread(R"({"id": 8, "lastMessageSentAt": -5})")->lastActivity, std::nullopt);

    // The viewer's first entry decides.
    EXPECT_FALSE(thread(R"({"id": 8, "participants": [{"account": {"id": 42}}, {"account": {"id": 42}, "isPinned": 1}]})")->isPinned);
    // Without a viewer, an entry without an account is the viewer's.
    EXPECT_TRUE(thread(R"({"id": 8, "participants": [{"isPinned": 1}]})", std::nullopt)->isPinned);
    // Under viewer "42", an entry without an account belongs to nobody, so the thread is not
    // pinned.
    EXPECT_FALSE(thread(R"({"id": 8, "participants": [{"isPinned": 1}]})")->isPinned);

    // An id of "0" or "" rejects the whole thread, not just the field.
    EXPECT_EQ(thread(R"({"id": "0"})"), std::nullopt);
    EXPECT_EQ(thread(R"({"id": ""})"), std::nullopt);
}

TEST(ChatMappingTest, ThreadListsSkipWhatDoesNotRead)
{
    // Threads 2 to 5 and the null each carry one part that does not read (a latest message without
    // an id, a numeric name, a non-object pinned message, id "0", an object where participants
    // should be a list), so only 1 and 6 survive.
    const QByteArray list = envelope(R"([{"id": 1}, {"id": 2, "latest_message": {"text": "no id"}}, {"id": 3, "name": 5},
        {"id": 4, "pinnedMessage": 7}, {"id": "0"}, null, {"id": 5, "participants": {}}, {"id": 6}])");
    QStringList ids;
    for (const ChatThread& t : mapThreadList(list, QString("42")))
        ids.append(t.id);
    EXPECT_EQ(ids, (QStringList{"1", "6"}));
    // A successful envelope with no data reads as an empty thread list; the message list below
    // treats the same case as a decoding error.
    EXPECT_TRUE(mapThreadList(R"({"status": {"code": 200}})", std::nullopt).isEmpty());
    // A non-200 status becomes a server error that carries the status code and the result text.
    EXPECT_EQ(TestKit::apiErrorOf([] { mapThreadList(R"({"status": {"code": 404, "result": "Gone"}})", std::nullopt); }),
              APIError::server(404, "Gone"));
    // Data that is an object where a list is expected, or a body that is not JSON at all, fails as
    // decoding.
    EXPECT_EQ(TestKit::apiErrorOf([] { mapThreadList(envelope("{}"), std::nullopt); }).kind(), APIError::Kind::decoding);
    EXPECT_EQ(TestKit::apiErrorOf([] { mapThreadList("", std::nullopt); }).kind(), APIError::Kind::decoding);
}

TEST(ChatMappingTest, Messages)
{
    // Traced: "&amp;lt;" turns into "&lt;" and stays that way because "&amp;" is decoded last,
    // "&#039;" and "&#39;" both become an apostrophe, and the trailing " \n" is trimmed away.
    const auto full = message(R"({"id": 5, "threadId": 9, "accountId": 3, "text": "  a &amp;lt; b &lt;&gt;&quot;&#039;&#39; \n",
        "createdAt": "2024-3-4 05:06:07", "isRead": 0, "user": {"account": {"id": "3", "username": "cy"}},
        "mentioned_users": [{"account": {"id": "4"}}, {"account": {"id": ""}}, {}, 1],
        "meme_attachment": {"id": 77, "image_url": "https://m.example/a.jpg"},
        "reactions": [{"emoji": "😂", "count": "2", "account_ids": [1, "2"]}, {"count": 3}, 4, {"emoji": "👍", "count": 0}],
        "reply_to": {"id": 4, "account_id": 3, "username": "cy", "text": "  &lt;b&gt; ", "has_picture": "true", "deleted": 1}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, "5");
    EXPECT_EQ(full->threadId, "9");
    EXPECT_EQ(full->authorId, "3");
    EXPECT_EQ(full->author->username, QString("cy"));
    // Entities decoded in turn, "&amp;" last; then the message text is trimmed.
    EXPECT_EQ(full->text, "a &lt; b <>\"''");
    EXPECT_EQ(full->createdAt, parseServerDate(u"2024-3-4 05:06:07"));
    EXPECT_FALSE(full->isRead);
    // Only the mention with a non-empty account id survives; the empty id, the empty object and
    // the number are dropped.
    ASSERT_EQ(full->mentions.size(), 1);
    EXPECT_EQ(full->mentions[0].id, "4");
    ASSERT_TRUE(full->meme);
    EXPECT_EQ(full->meme->id, "77");
    EXPECT_EQ(full->state, ChatMessage::State::sent);
    // Only the laughing reaction maps: its count "2" reads as 2 and its account ids 1 and "2" both
    // become strings, while the entry without an emoji, the number 4 and the zero-count thumb are
    // dropped.
    EXPECT_EQ(full->reactions, (QList<MessageReaction>{{"😂", 2, {"1", "2"}}}));
    // A quote keeps its spaces.
    EXPECT_EQ(full->replyTo, (MessageQuote{"4", QString("3"), QString("cy"), "  <b> ", true, true}));

    // Missing fields take their defaults: the thread id from the argument, an empty author id and
    // text, no author, and isRead true.
    const auto bare = message(R"({"id": "6"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->threadId, "t");
    EXPECT_EQ(bare->authorId, "");
    EXPECT_EQ(bare->author, std::nullopt);
    EXPECT_EQ(bare->text, "");
    EXPECT_TRUE(bare->isRead);
    EXPECT_EQ(bare->meme, std::nullopt);
    EXPECT_EQ(bare->replyTo, std::nullopt);
    // Decoding runs before trimming: " &lt; " becomes " < " and then "<".
    EXPECT_EQ(message(R"({"id": 6, "text": " &lt; "})")->text, "<");
    // Only a fixed set of entities is decoded; "&nbsp;", "&#60;" and "&apos;" stay verbatim.
    EXPECT_EQ(message(R"({"id": 6, "text": "a&nbsp;b &#60; &apos;"})")->text, "a&nbsp;b &#60; &apos;");

    // A quote that is no quote only loses the quote; a meme that does not map is none.
    for (const char* json : {R"({"id": 6, "reply_to": "x"})", R"({"id": 6, "reply_to": 3})", R"({"id": 6, "reply_to": null})",
                             R"({"id": 6, "reply_to": {"text": "no id"}})"})
        EXPECT_EQ(message(json)->replyTo, std::nullopt) << json;
    // A meme without an image_url maps to no meme, yet the message itself is kept.
    EXPECT_EQ(message(R"({"id": 6, "meme_attachment": {"id": 1}})")->meme, std::nullopt);

    // An author row that does not map falls back to the people of the page.
    const QMap<QString, Domain::Account> people{{"3", Domain::Account{.id = "3", .username = QString("known")}}};
    // The author row with id "0" does not map, so the author is looked up in the page's people by
    // accountId "3".
    EXPECT_EQ(message(R"({"id": 6, "accountId": "3", "user": {"account": {"id": "0"}}})", people)->author->username, QString("known"));
    // With accountId "4" not among the page's people, the message simply has no author.
    EXPECT_EQ(message(R"({"id": 6, "accountId": "4", "user": {"account": {"id": "0"}}})", people)->author, std::nullopt);
    EXPECT_EQ(message(R"({"id": "0"})"), std::nullopt);

    // A bad meme or author row fails the message; wrong kinds of text fail it as well.
    for (const char* json : {R"({"id": 6, "meme_attachment": {"id": 1, "caption": 3}})", R"({"id": 6, "user": "cy"})",
                             R"({"id": 6, "text": 1})", R"({"id": 6, "reactions": {}})", R"({"text": "x"})"})
        EXPECT_THROW(MessageDTO::fromJson(chatJson(json)), Support::Json::JsonError) << json;
}

TEST(ChatMappingTest, MessagePages)
{
    // Account 3 appears twice among the participants and the first entry wins; of the messages, id
    // "0", the entry with no id and the number 5 are dropped, leaving ids 1 and 2.
    const QByteArray page = envelope(R"({"participants": [{"account": {"id": "3", "username": "first"}},
        {"account": {"id": "3", "username": "second"}}, {"account": {"id": "0"}}],
        "messages": [{"id": 1, "accountId": "3"}, {"id": "0"}, {"text": "no id"}, 5, {"id": 2, "threadId": "other"}]})");
    const QList<ChatMessage> messages = mapMessageList(page, "t");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].author->username, QString("first"));
    EXPECT_EQ(messages[0].threadId, "t");
    // A message that names its own thread keeps it; only messages without one take "t".
    EXPECT_EQ(messages[1].threadId, "other");

    // A null list of messages and a missing one both read as an empty page.
    EXPECT_TRUE(mapMessageList(envelope(R"({"messages": null})"), "t").isEmpty());
    EXPECT_TRUE(mapMessageList(envelope("{}"), "t").isEmpty());
    EXPECT_EQ(TestKit::apiErrorOf([] { mapMessageList(envelope(R"({"messages": {}})"), "t"); }).kind(), APIError::Kind::decoding);
    // Unlike the thread list, a successful message envelope without data is a decoding error with
    // this exact text.
    EXPECT_EQ(TestKit::apiErrorOf([] { mapMessageList(R"({"status": {"code": 200}})", "t"); }),
              APIError::decoding("No data in a successful envelope"));
}

TEST(ChatMappingTest, ReactionsAndTheirUpdates)
{
    const auto reactions = [](const char* json) {
        // The rows are read as a list of Lossy entries, so a row of the wrong shape, such as the
        // bare 3, does not make the whole list fail.
        return mapMessageReactions(Wire::read<QList<Lossy<MessageReactionDTO>>>(chatJson(json)));
    };
    // Counts "7" and 7.9 both read as 7; "many", a missing count, a missing or numeric emoji and a
    // non-object are each dropped.
    EXPECT_EQ(reactions(R"([{"emoji": "a", "count": "7"}, {"emoji": "b", "count": 7.9}, {"emoji": "c", "count": "many"},
                            {"emoji": "d"}, {"count": 1}, 3, {"emoji": 1, "count": 1}])"),
              (QList<MessageReaction>{{"a", 7, {}}, {"b", 7, {}}}));
    // No reaction list at all maps to an empty one.
    EXPECT_TRUE(mapMessageReactions(std::nullopt).isEmpty());

    // Message ids come as numbers or strings; the second entry for message 1 replaces the first,
    // message "2" without reactions maps to an empty list, and the entry without a message_id is
    // dropped.
    const ReactionUpdatesDTO withNow = ReactionUpdatesDTO::fromJson(chatJson(R"({"now": "100", "updates": [
        {"message_id": 1, "reactions": [{"emoji": "a", "count": 1}]}, {"message_id": "2"}, {"reactions": []},
        {"message_id": "1", "reactions": [{"emoji": "b", "count": 2, "account_ids": ["9"]}]}]})"));
    // 50 is the fallback time, used only when the answer has no "now" field, as the last check in
    // this test shows.
    const Domain::ReactionUpdates updates = mapReactionUpdates(withNow, 50);
    EXPECT_EQ(updates.now, Support::Date::fromUnixSeconds(100));
    EXPECT_EQ(updates.byMessage,
              (QMap<QString, QList<MessageReaction>>{{"1", {{"b", 2, {"9"}}}}, {"2", {}}}));
    EXPECT_EQ(mapReactionUpdates(ReactionUpdatesDTO::fromJson(chatJson("{}")), 50).now, Support::Date::fromUnixSeconds(50));
}

TEST(ChatMappingTest, InboxCursor)
{
    const auto cursor = [](const char* json) {
        // The cursor is read from the envelope's status metadata, never from its data.
        return InboxPageDTO::cursor(decodeAcceptedEnvelope<QJsonValue>(json).status);
    };
    // Only a non-empty string under next_before gives a cursor; an empty string, null, a number,
    // non-object metadata or missing metadata all give none.
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": {"next_before": "2024-01-01 x"}}})"), QString("2024-01-01 x"));
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": {}}})"), std::nullopt);
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": {"next_before": ""}}})"), std::nullopt);
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": {"next_before": null}}})"), std::nullopt);
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": {"next_before": 5}}})"), std::nullopt);
    EXPECT_EQ(cursor(R"({"status": {"code": 200, "metadata": "x"}})"), std::nullopt);
    EXPECT_EQ(cursor(R"({"status": {"code": 200}})"), std::nullopt);
}

TEST(ChatMappingTest, HostileAnswers)
{
    // Truncated and deeply nested answers fail as a whole; numbers beyond any range read as nothing usable.
    EXPECT_EQ(TestKit::apiErrorOf([] { mapMessageList(R"({"status": {"code": 200}, "data": {"messages": [{"id": 1)", "t"); }).kind(),
              APIError::Kind::decoding);
    // A hundred thousand nested brackets must end in a decoding error rather than exhausting the
    // stack.
    const QByteArray nested = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(TestKit::apiErrorOf([&] { mapThreadList(envelope(nested), std::nullopt); }).kind(), APIError::Kind::decoding);

    // The id 1e300 drops the first message; the counts 1e300, "-1e400" and "nan" drop each of
    // their reactions, so the second message is kept with none.
    const QByteArray huge = envelope(R"({"messages": [{"id": 1e300, "text": "x"}, {"id": 2, "reactions": [{"emoji": "a", "count": 1e300},
        {"emoji": "b", "count": "-1e400"}, {"emoji": "c", "count": "nan"}]}]})");
    const QList<ChatMessage> messages = mapMessageList(huge, "t");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].reactions.isEmpty());
    // An out-of-range timestamp reads as no activity, and a score of "inf" does not reject the
    // thread.
    EXPECT_EQ(thread(R"({"id": 1, "lastMessageSentAt": 1e300, "minimumScore": "inf"})")->lastActivity, std::nullopt);
}

/*
 * Tests two things: ChatMessageId's parsing of ids into numbers, and ChatMessageList, the ordered
 * list of a thread's messages. merge folds a page in by numeric id, keeps sending and failed
 * messages at the end, and reports whether the newest sent message changed. prependOlder puts an
 * older page's unlisted messages in front. A merged server echo can replace one matching pending
 * copy. The remaining tests cover replace, remove, contains, rebuilding a quoted message, and the
 * mention candidates offered while typing. shownIds folds each message's state into its id, so a
 * single string list checks ids, order and states together.
 */
#include "Presentation/Chat/ChatMessageId.h"
#include "Presentation/Chat/ChatMessageList.h"

#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::ChatMessage;
using Presentation::ChatMessageList;
using State = Domain::ChatMessage::State;

namespace {

// "12", "local-a~" for a sending message, "local-b!" for a failed one.
QStringList shownIds(const ChatMessageList& list)
{
    QStringList ids;
    for (const ChatMessage& item : list.items) {
        QString id = item.id;
        // A sending message gets "~" and a failed one gets "!", so "local-a~" reads as pending.
        if (item.state == State::sending)
            id += u'~';
        if (item.state == State::failed)
            id += u'!';
        ids.append(id);
    }
    return ids;
}

// Builds sent messages with the fake's default author and text, one per id, in the given order.
QList<ChatMessage> sent(const QStringList& ids)
{
    QList<ChatMessage> result;
    for (const QString& id : ids)
        result.append(message(id));
    return result;
}

// Pending copies are authored by 7, matching the echo author that confirms them in the cases
// below.
ChatMessage pending(QString id, QString text, State state = State::sending)
{
    return message(std::move(id), QStringLiteral("7"), std::move(text), state);
}

} // namespace

// The cases pin the qint64 bounds: the maximum and minimum parse, one step past either gives
// nullopt, and so does a number far too long. A sign and leading zeros are accepted. Surrounding
// spaces, an exponent, a doubled sign, a bare sign and a prefix are rejected.
TEST(ChatMessageIdTest, OnlyAWholeSignedDecimalHasANumericValue)
{
    const struct {
        const char* id;
        std::optional<qint64> value;
    } cases[] = {{"12", 12},
                 {"+12", 12},
                 {"-3", -3},
                 {"007", 7},
                 {"9223372036854775807", std::numeric_limits<qint64>::max()},
                 {"-9223372036854775808", std::numeric_limits<qint64>::min()},
                 {"9223372036854775808", std::nullopt},
                 {"-9223372036854775809", std::nullopt},
                 {"99999999999999999999999999", std::nullopt},
                 {"", std::nullopt},
                 {"+", std::nullopt},
                 {"-", std::nullopt},
                 {" 12", std::nullopt},
                 {"12 ", std::nullopt},
                 {"1e3", std::nullopt},
                 {"+-1", std::nullopt},
                 {"local-12", std::nullopt},
                 {"\u0661\u0662", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(Presentation::ChatMessageId::numericValue(QString::fromUtf8(c.id)), c.value) << c.id;
}

TEST(ChatMessageListTest, PagesFoldInByNumericIdWithPendingMessagesLast)
{
    ChatMessageList list;
    // Cached messages, then the newest page overlapping them: each id once, in numeric (not text) order.
    EXPECT_TRUE(list.merge(sent({"12", "9", "10"})));
    EXPECT_EQ(shownIds(list), (QStringList{"9", "10", "12"}));
    // Pending messages are appended to items directly, bypassing merge, just as a freshly sent
    // message would sit at the end.
    list.items.append(pending(QStringLiteral("local-a"), QStringLiteral("typed")));
    list.items.append(pending(QStringLiteral("local-b"), QStringLiteral("lost"), State::failed));

    // A newer page: the new newest is reported and the pending messages stay at the bottom.
    EXPECT_TRUE(list.merge(sent({"12", "13"})));
    EXPECT_EQ(shownIds(list), (QStringList{"9", "10", "12", "13", "local-a~", "local-b!"}));
    // A page with nothing newer reports no new newest; a changed copy replaces the listed one in its place.
    ChatMessage edited = message(QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("edited"));
    // 10 is not above 13, so nothing new is reported. The edited copy takes index 1, where 10
    // already sat.
    EXPECT_FALSE(list.merge({edited}));
    EXPECT_EQ(list.items[1].text, QStringLiteral("edited"));
    // An empty batch changes no order but still reports nothing new.
    EXPECT_FALSE(list.merge({}));
    EXPECT_EQ(shownIds(list), (QStringList{"9", "10", "12", "13", "local-a~", "local-b!"}));

    // An older page puts only the messages not listed yet in front, in their order.
    list.prependOlder(sent({"5", "9", "7", "5"}));
    EXPECT_EQ(shownIds(list), (QStringList{"5", "7", "5", "9", "10", "12", "13", "local-a~", "local-b!"}))
        << "repeats inside the older page itself remain";
    // The oldest is the first item; the newest skips the pending entries at the end.
    EXPECT_EQ(list.oldestSent()->id, QStringLiteral("5"));
    EXPECT_EQ(list.newestSent()->id, QStringLiteral("13"));
}

TEST(ChatMessageListTest, AnEmptyMergeStillPutsPendingMessagesBehindOrderedOnes)
{
    ChatMessageList list;
    // Items are set directly in mixed order. An empty merge still sorts them: "local-odd" is sent
    // and counts as 0, so it goes first, and the sending copy goes last.
    list.items = {pending(QStringLiteral("local-a"), QStringLiteral("x")), message(QStringLiteral("12")),
                  message(QStringLiteral("local-odd")), message(QStringLiteral("9"))};
    EXPECT_FALSE(list.merge({}));
    EXPECT_EQ(shownIds(list), (QStringList{"local-odd", "9", "12", "local-a~"}))
        << "an id without numeric value sorts as 0";
    // An empty list has neither a newest nor an oldest sent message.
    EXPECT_FALSE(ChatMessageList().newestSent());
    EXPECT_FALSE(ChatMessageList().oldestSent());
}

TEST(ChatMessageListTest, TheServersEchoReplacesOnePendingMessageOnlyWhenNewer)
{
    // One echo by 7 with text "hey" and id 11, above the listed 10, replaces only the first
    // matching copy, local-a. An id not above 10 is merged by number and leaves both copies. A
    // different author or text (even a trailing space) matches nothing, and a failed copy is never
    // matched.
    const struct {
        const char* name;
        QString echoId;
        QString echoAuthor;
        QString echoText;
        QStringList expected;
    } cases[] = {
        {"newer echo of the same text", QStringLiteral("11"), QStringLiteral("7"), QStringLiteral("hey"),
         {"10", "11", "local-b~", "local-f!"}},
        {"not newer than the newest listed", QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("hey"),
         {"8", "10", "local-a~", "local-b~", "local-f!"}},
        {"another author", QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("hey"),
         {"10", "11", "local-a~", "local-b~", "local-f!"}},
        {"another text", QStringLiteral("11"), QStringLiteral("7"), QStringLiteral("hey "),
         {"10", "11", "local-a~", "local-b~", "local-f!"}},
        {"a failed copy is never confirmed", QStringLiteral("11"), QStringLiteral("7"), QStringLiteral("lost"),
         {"10", "11", "local-a~", "local-b~", "local-f!"}},
    };
    for (const auto& c : cases) {
        ChatMessageList list;
        // The merge result is ignored here; only the resulting order is checked.
        list.merge(sent({"10"}));
        // The same text sent twice: one echo confirms one copy.
        list.items.append(pending(QStringLiteral("local-a"), QStringLiteral("hey")));
        list.items.append(pending(QStringLiteral("local-b"), QStringLiteral("hey")));
        list.items.append(pending(QStringLiteral("local-f"), QStringLiteral("lost"), State::failed));
        list.merge({message(c.echoId, c.echoAuthor, c.echoText)});
        EXPECT_EQ(shownIds(list), c.expected) << c.name;
    }

    // Without any listed message, an echo with a positive id counts as newer.
    ChatMessageList empty;
    empty.items.append(pending(QStringLiteral("local-a"), QStringLiteral("hey")));
    EXPECT_TRUE(empty.merge({message(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("hey"))}));
    EXPECT_EQ(shownIds(empty), (QStringList{"3"}));
}

TEST(ChatMessageListTest, ReplaceRemoveAndTheQuotedMessage)
{
    ChatMessageList list;
    list.merge(sent({"1", "2"}));
    list.items.append(pending(QStringLiteral("local-a"), QStringLiteral("x")));
    // The pending copy becomes 3 in its place; replacing an unknown id changes nothing.
    list.replace(QStringLiteral("local-a"), message(QStringLiteral("3")));
    list.replace(QStringLiteral("nope"), message(QStringLiteral("4")));
    EXPECT_EQ(shownIds(list), (QStringList{"1", "2", "3"}));
    list.remove(QStringLiteral("2"));
    EXPECT_EQ(shownIds(list), (QStringList{"1", "3"}));
    EXPECT_TRUE(list.contains(QStringLiteral("3")));
    EXPECT_FALSE(list.contains(QStringLiteral("2")));

    Domain::MessageQuote quote{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("ann"), QStringLiteral("q")};
    // A quote of a listed id returns the listed message itself rather than a rebuilt one.
    EXPECT_EQ(list.message(quote, QStringLiteral("T1")), list.items[0]) << "the listed message itself";
    quote.messageId = QStringLiteral("99");
    quote.authorId.reset();
    // An unlisted quote is rebuilt from its own fields: thread from the argument, empty author id
    // since authorId was reset, text "q", read, sent, and no author account.
    const ChatMessage rebuilt = list.message(quote, QStringLiteral("T9"));
    EXPECT_EQ(rebuilt.id, QStringLiteral("99"));
    EXPECT_EQ(rebuilt.threadId, QStringLiteral("T9"));
    EXPECT_EQ(rebuilt.authorId, QString());
    EXPECT_EQ(rebuilt.text, QStringLiteral("q"));
    EXPECT_TRUE(rebuilt.isRead);
    EXPECT_EQ(rebuilt.state, State::sent);
    EXPECT_FALSE(rebuilt.author);
}

TEST(ChatMessageListTest, MentionCandidatesArePeopleThenAuthorsNewestFirst)
{
    ChatMessageList list;
    // Sets the author account so mentionCandidates can offer message authors by user name.
    auto byAuthor = [](QString id, Domain::Account author) {
        ChatMessage result = message(std::move(id), author.id);
        result.author = std::move(author);
        return result;
    };
    list.merge({byAuthor(QStringLiteral("1"), person(QStringLiteral("a1"), QStringLiteral("Olga"))),
                byAuthor(QStringLiteral("2"), person(QStringLiteral("a2"), QStringLiteral("oscar"))),
                byAuthor(QStringLiteral("3"), person(QStringLiteral("p2"), QStringLiteral("ben"))),
                byAuthor(QStringLiteral("4"), person(ChatMessage::botAccountId, QStringLiteral("bot")))});
    const QList<Domain::Account> people{person(QStringLiteral("me"), QStringLiteral("myself")),
                                        person(QStringLiteral("p1"), QStringLiteral("Otto")),
                                        person(QStringLiteral("p2"), QStringLiteral("ben")),
                                        person(QStringLiteral("p3")),
                                        person(QStringLiteral("p4"), QStringLiteral("zoe")),
                                        person(QStringLiteral("p5"), QStringLiteral("amy"))};
    const auto usernames = [&](const QString& text) {
        QStringList names;
        for (const Domain::Account& account : list.mentionCandidates(text, people, QStringLiteral("me")))
            names.append(*account.username);
        return names;
    };
    // Traced: people in list order give Otto, ben, zoe, amy (skipping "me" and p3, which has no
    // name). Then authors newest first: the bot at 4 and the repeat ben at 3 are skipped, and
    // oscar at 2 fills the fifth slot, leaving Olga out.
    EXPECT_EQ(usernames(QStringLiteral("hi @")), (QStringList{"Otto", "ben", "zoe", "amy", "oscar"}))
        << "the first five with a user name; the viewer, the bot and repeats never";
    // Prefix "O" matched case-insensitively: Otto from people, then the authors oscar (2) and Olga
    // (1), newest first.
    EXPECT_EQ(usernames(QStringLiteral("@O")), (QStringList{"Otto", "oscar", "Olga"})) << "case is ignored";
    EXPECT_TRUE(usernames(QStringLiteral("no mention")).isEmpty());
    // The @ follows a letter, so it starts no mention and no one is offered.
    EXPECT_TRUE(usernames(QStringLiteral("mail@o")).isEmpty()) << "an @ inside a word starts no mention";
}

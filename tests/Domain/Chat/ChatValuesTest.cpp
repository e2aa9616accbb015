/*
 * Checks the chat value types on their own, with no use cases involved. It covers error equality
 * and server reasons, typist equality, and the null live channel. It also covers the offered
 * reaction list, how one account's reaction tap changes a message's reaction list, picture and
 * sticker detection in message text, message equality and bot detection, and how quotes are
 * clipped. Each test builds its values inline and compares with the results the types compute.
 */
#include "Domain/Chat/ChatError.h"
#include "Domain/Chat/ChatLiveUpdates.h"
#include "Domain/Chat/ChatMessage.h"
#include "Domain/Chat/MessageQuote.h"
#include "Domain/Chat/MessageReaction.h"

#include "Domain/Chat/ChatTesting.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

using ChatTesting::message;

// Count and id list are given separately, so a case can have a count that differs from the number
// of ids, as the hostile and empty-list cases need.
MessageReaction reaction(QString emoji, qint64 count, QStringList ids)
{
    return MessageReaction{std::move(emoji), count, std::move(ids)};
}

// Three distinct emoji used as reaction keys in the cases below.
const QString laugh = QStringLiteral("\U0001F602");
const QString thumbs = QStringLiteral("\U0001F44D");
const QString fire = QStringLiteral("\U0001F525");

} // namespace

TEST(ChatValues, ErrorsCompareByKindAndBlockedLinksByTheirExactReason)
{
    // The reason is compared case-sensitively, so "Spam" and "spam" make unequal errors.
    EXPECT_EQ(ChatError::blockedLink("Spam"), ChatError::blockedLink("Spam"));
    EXPECT_NE(ChatError::blockedLink("Spam"), ChatError::blockedLink("spam"));
    EXPECT_EQ(ChatError(ChatError::Kind::notAllowed), ChatError(ChatError::Kind::notAllowed));
    EXPECT_NE(ChatError(ChatError::Kind::notAllowed), ChatError(ChatError::Kind::empty));
    // The reason is the server's and reaches the user unchanged; other kinds carry none.
    EXPECT_EQ(ChatError::blockedLink("").serverReason(), QString());
    EXPECT_EQ(ChatError(ChatError::Kind::empty).serverReason(), std::nullopt);

    // Typists also compare by their until date, so the same person typing with a later expiry is a
    // different value.
    const ChatTypist typist{"a", "ann", Support::Date{10}};
    ChatTypist later = typist;
    later.until = Support::Date{11};
    EXPECT_NE(typist, later);
}

TEST(ChatValues, TheNullLiveChannelEndsItsStreamAtOnceAndIgnoresSignals)
{
    // Each signal is sent three times to show that repeated signals neither fail nor queue events
    // for the stream.
    NoChatLiveUpdates live;
    for (int i = 0; i < 3; ++i) {
        live.sent("m1", "t1");
        live.setTyping(true, "t1", ChatTesting::person("me"));
        live.reacted("t1");
    }
    // Counts every event the channel's stream yields for thread t1, awaiting each step of the
    // asynchronous iteration.
    auto reading = [](ChatLiveUpdates& channel) -> QCoro::Task<int> {
        int received = 0;
        auto events = channel.events(QStringLiteral("t1"));
        for (auto it = co_await events.begin(); it != events.end(); co_await ++it)
            ++received;
        co_return received;
    };
    // Reading twice gives 0 both times, so the stream ends at once on every read, not just the
    // first.
    EXPECT_EQ(TestKit::runSync(reading(live)), 0);
    EXPECT_EQ(TestKit::runSync(reading(live)), 0);
}

TEST(ChatValues, OfferedReactionsAreTheThirtyEmojiAndTheHeartNeedsItsVariationSelector)
{
    // The six quick choices plus the 24 more make the thirty offered emoji.
    EXPECT_EQ(MessageReaction::choices().size(), 6);
    EXPECT_EQ(MessageReaction::more().size(), 24);
    EXPECT_EQ(MessageReaction::choices()[1], QStringLiteral("\u2764\uFE0F"));
    EXPECT_TRUE(MessageReaction::isOffered(QStringLiteral("\U0001F4A9")));
    // U+2764 alone is not offered; only the form with U+FE0F after it is.
    EXPECT_FALSE(MessageReaction::isOffered(QStringLiteral("\u2764")));
    EXPECT_FALSE(MessageReaction::isOffered(QStringLiteral("a")));
}

// applying builds a new list for one account's tap and leaves its input unchanged. For example, in
// "moves to another emoji", a leaves laugh (2 to 1, ids {b}) and joins thumbs (1 to 2, ids {c,
// a}). Thumbs then sorts ahead by count. Reactions that reach a count of zero or less are dropped,
// and a count already at the maximum does not grow past it.
TEST(ChatValues, ApplyingAReactionMovesTheAccountAndSortsByCount)
{
    struct Case {
        const char* what;
        std::optional<QString> emoji;
        QList<MessageReaction> before;
        QList<MessageReaction> after;
    };
    const QList<Case> cases{
        {"first reaction", thumbs, {}, {reaction(thumbs, 1, {"a"})}},
        {"moves to another emoji",
         thumbs,
         {reaction(laugh, 2, {"b", "a"}), reaction(thumbs, 1, {"c"})},
         {reaction(thumbs, 2, {"c", "a"}), reaction(laugh, 1, {"b"})}},
        {"same emoji given with others moves the id to the end",
         laugh,
         {reaction(laugh, 2, {"a", "b"})},
         {reaction(laugh, 2, {"b", "a"})}},
        {"same emoji given alone goes behind the others of count 1",
         laugh,
         {reaction(laugh, 1, {"a"}), reaction(fire, 1, {"b"})},
         {reaction(fire, 1, {"b"}), reaction(laugh, 1, {"a"})}},
        {"taken away at count 1", std::nullopt, {reaction(laugh, 1, {"a"})}, {}},
        {"taken away at count 3", std::nullopt, {reaction(laugh, 3, {"a", "b", "c"})}, {reaction(laugh, 2, {"b", "c"})}},
        {"listed twice loses both ids but one count",
         std::nullopt,
         {reaction(laugh, 3, {"a", "b", "a"})},
         {reaction(laugh, 2, {"b"})}},
        {"an empty id list is never taken from, and gains the account",
         laugh,
         {reaction(laugh, 2, {})},
         {reaction(laugh, 3, {"a"})}},
        {"equal counts keep their order; a gain moves ahead",
         fire,
         {reaction(laugh, 2, {"b"}), reaction(thumbs, 2, {"c"}), reaction(fire, 2, {"d"})},
         {reaction(fire, 3, {"d", "a"}), reaction(laugh, 2, {"b"}), reaction(thumbs, 2, {"c"})}},
        {"hostile counts neither overflow nor linger",
         thumbs,
         {reaction(laugh, std::numeric_limits<qint64>::min(), {"a"}),
          reaction(thumbs, std::numeric_limits<qint64>::max(), {})},
         {reaction(thumbs, std::numeric_limits<qint64>::max(), {"a"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the input is kept so the check after the call can show applying did not change
        // it.
        const QList<MessageReaction> before = c.before;
        EXPECT_EQ(MessageReaction::applying(c.emoji, "a", c.before), c.after);
        EXPECT_EQ(c.before, before);
    }
}

TEST(ChatValues, TapsAppliedInOrderGiveOneReactionPerAccount)
{
    // Traced: a laughs (laugh 2 {b,a}), b takes it back (laugh 1 {a}), a moves (laugh gone, thumbs
    // 1 {a}), c laughs (thumbs 1 {a}, laugh 1 {c}), a takes thumbs back, leaving laugh 1 {c}.
    QList<MessageReaction> shown{reaction(laugh, 1, {"b"})};
    // a laughs, b takes the laugh back, a moves to thumbs, c laughs, a takes thumbs back.
    const QList<std::pair<std::optional<QString>, QString>> taps{
        {laugh, "a"}, {std::nullopt, "b"}, {thumbs, "a"}, {laugh, "c"}, {std::nullopt, "a"}};
    for (const auto& [emoji, account] : taps)
        shown = MessageReaction::applying(emoji, account, shown);
    EXPECT_EQ(shown, (QList<MessageReaction>{reaction(laugh, 1, {"c"})}));

    const QList<MessageReaction> two{reaction(laugh, 1, {"a"}), reaction(fire, 1, {"a"})};
    // When an account appears under two emoji, mine gives the first in list order. With no viewer,
    // or an account not listed, it gives std::nullopt.
    EXPECT_EQ(MessageReaction::mine(two, QStringLiteral("a")), laugh);
    EXPECT_EQ(MessageReaction::mine(two, std::nullopt), std::nullopt);
    EXPECT_EQ(MessageReaction::mine(two, QStringLiteral("z")), std::nullopt);
    EXPECT_FALSE(two[0].includes(std::nullopt));
    EXPECT_TRUE(two[0].includes(QStringLiteral("a")));
}

// The picture is the first http or https link whose file name ends in a picture extension, in any
// letter case. ftp links, pages and .gifv are passed over. The text around it drops every copy of
// that link and is trimmed, but text with no picture comes back unchanged, spaces included.
TEST(ChatValues, PictureLinksAreTheFirstHttpLinkToAPictureFile)
{
    struct Case {
        QString text;
        std::optional<QString> picture;
        QString around;
    };
    const QList<Case> cases{
        {"https://pics.test/a/B.JPG", "https://pics.test/a/B.JPG", ""},
        {"ftp://files.test/a.png and https://x.test/page and https://x.test/a.gifv then https://x.test/z.webp",
         "https://x.test/z.webp", "ftp://files.test/a.png and https://x.test/page and https://x.test/a.gifv then"},
        {"https://x.test/1.png and https://x.test/2.gif", "https://x.test/1.png", "and https://x.test/2.gif"},
        {"https://x.test/1.png twice https://x.test/1.png", "https://x.test/1.png", "twice"},
        {"  no picture here  ", std::nullopt, "  no picture here  "},
        {"word https://x.test/p.jpeg\n", "https://x.test/p.jpeg", "word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ChatMessage m = message("1", "a", c.text);
        EXPECT_EQ(m.pictureURL(), c.picture ? std::optional<QUrl>(QUrl(*c.picture)) : std::nullopt);
        EXPECT_EQ(m.textAroundPicture(), c.around);
    }
}

// A sticker is a message whose whole text is a picture link marked either by a "sticker" fragment
// or by a lower-case "/stickers/" path. Extra words or an attached meme rule it out.
TEST(ChatValues, StickersAreAPictureLinkAloneMarkedAsSticker)
{
    EXPECT_TRUE(message("1", "a", "https://x.test/s.png#sticker").isSticker());
    EXPECT_TRUE(message("1", "a", "https://x.test/stickers/s.png").isSticker());
    EXPECT_FALSE(message("1", "a", "https://x.test/Stickers/s.png").isSticker());
    EXPECT_FALSE(message("1", "a", "https://x.test/s.png#sticker lol").isSticker());
    EXPECT_FALSE(message("1", "a", "https://x.test/s.png").isSticker());
    ChatMessage withMeme = message("1", "a", "https://x.test/s.png#sticker");
    withMeme.meme = FeedTesting::memeBy("5", std::nullopt);
    EXPECT_FALSE(withMeme.isSticker());

    const QUrl plain("https://x.test/s.png");
    // stickerLink sets the fragment to "sticker" and replaces any other fragment, so applying it
    // twice changes nothing.
    const QUrl marked = ChatMessage::stickerLink(plain);
    EXPECT_EQ(marked, QUrl("https://x.test/s.png#sticker"));
    EXPECT_EQ(ChatMessage::stickerLink(marked), marked);
    EXPECT_EQ(ChatMessage::stickerLink(QUrl("https://x.test/s.png#other")), marked);
}

TEST(ChatValues, MessagesAreEqualOnlyInEveryFieldAndBotMessagesGoByAuthorId)
{
    // A message still being sent is unequal to the sent one that differs from it only in state.
    ChatMessage sent = message("1", "a", "hi");
    ChatMessage sending = sent;
    sending.state = ChatMessage::State::sending;
    EXPECT_NE(sent, sending);

    // isFromBot looks at the message's own author id, not at the attached author account; the
    // second case has these the other way round.
    ChatMessage fromBot = message("1", ChatMessage::botAccountId);
    fromBot.author = ChatTesting::person("someone");
    EXPECT_TRUE(fromBot.isFromBot());
    ChatMessage botRecord = message("1", "2");
    botRecord.author = ChatTesting::person(ChatMessage::botAccountId);
    EXPECT_FALSE(botRecord.isFromBot());
}

TEST(ChatValues, AQuoteHoldsTheWordsAroundThePictureClippedToWholeCharacters)
{
    // 200 characters are clipped to 140.
    ChatMessage long_ = message("1", "a", QString(200, u'x'));
    long_.author = ChatTesting::person("a", QStringLiteral("ann"));
    const MessageQuote quote = MessageQuote::of(long_);
    EXPECT_EQ(quote, (MessageQuote{"1", QStringLiteral("a"), QStringLiteral("ann"), QString(140, u'x'), false, false}));

    // Family emoji are one character each, however many code units they take.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // Clipping counts whole characters, so 150 three-person family emoji become 140 intact ones,
    // not 140 UTF-16 code units.
    EXPECT_EQ(MessageQuote::of(message("1", "a", family.repeated(150))).text, family.repeated(140));

    // A message that is only a picture link quotes as empty text with hasPicture set. With no
    // author account attached, the user name is std::nullopt.
    const MessageQuote picture = MessageQuote::of(message("2", "b", "https://x.test/p.png"));
    EXPECT_EQ(picture.text, QString());
    EXPECT_TRUE(picture.hasPicture);
    EXPECT_EQ(picture.username, std::nullopt);
    EXPECT_EQ(picture.authorId, QStringLiteral("b"));

    ChatMessage meme = message("3", "c", "look at this");
    meme.meme = FeedTesting::memeBy("5", std::nullopt);
    // An attached meme sets hasPicture while the text stays whole.
    EXPECT_EQ(MessageQuote::of(meme).text, QStringLiteral("look at this"));
    EXPECT_TRUE(MessageQuote::of(meme).hasPicture);
}

} // namespace Domain

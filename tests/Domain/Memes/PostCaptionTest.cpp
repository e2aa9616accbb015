/*
 * Checks four PostCaption helpers. limited cuts a caption to 199 user-visible characters. typing
 * finds the hashtag or mention being typed at the very end. completing swaps that partial word for
 * a chosen completion followed by a space. tagsToSend drops picked tags that the caption already
 * carries as ASCII hashtags. Table rows stream the caption on failure so the broken row can be
 * found.
 */
#include "Domain/Memes/PostCaption.h"

#include <gtest/gtest.h>

using namespace Domain;
using PostCaption::Typing;

TEST(PostCaption, LimitedCountsCharacters)
{
    // 199 ASCII letters are the most kept whole; one more letter is cut.
    const QString exact(199, u'a');
    EXPECT_EQ(PostCaption::limited(exact), exact);
    EXPECT_EQ(PostCaption::limited(exact + u'b'), exact);
    // Each family emoji is one character built from several code points, so 199 of them far exceed
    // 199 UTF-16 units yet are kept; the flag that would be the 200th character is dropped whole.
    QString family;
    for (int i = 0; i < 199; ++i)
        family += QStringLiteral("👨‍👩‍👧‍👦");
    EXPECT_EQ(PostCaption::limited(family), family); // 199 characters of many code points each
    EXPECT_EQ(PostCaption::limited(family + QStringLiteral("🇫🇷")), family);
}

TEST(PostCaption, TypingAtTheEnd)
{
    // The sign must start the caption or follow whitespace, and only the last word counts.
    // Letters, digits and underscore continue a word, and mentions also accept dots and dashes.
    // Trailing punctuation, an emoji, a combining mark after a space, or a keycap sequence means
    // nothing is being typed.
    const struct {
        QString caption;
        std::optional<Typing> typing;
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("#"), Typing::tag(QString())},
        {QStringLiteral("hello #"), Typing::tag(QString())},
        {QStringLiteral("hello#fun"), std::nullopt},
        {QStringLiteral("#fun!"), std::nullopt},
        {QStringLiteral("#fun_2"), Typing::tag(QStringLiteral("fun_2"))},
        {QStringLiteral("#été"), Typing::tag(QStringLiteral("été"))},
        // Unicode hashtags are typed (and completed) although only ASCII ones count as sent tags.
        {QStringLiteral("so #e\u0301te\u0301"), Typing::tag(QStringLiteral("e\u0301te\u0301"))},
        {QStringLiteral("#日本"), Typing::tag(QStringLiteral("日本"))},
        {QStringLiteral("😀 #fun"), Typing::tag(QStringLiteral("fun"))},
        {QStringLiteral("#fun😀"), std::nullopt},
        {QStringLiteral("😀#fun"), std::nullopt},
        {QStringLiteral("e\u0301#fun"), std::nullopt},
        {QStringLiteral("#fun \u0301"), std::nullopt},
        {QStringLiteral("keycap #️⃣"), std::nullopt},
        {QStringLiteral("line\n#new"), Typing::tag(QStringLiteral("new"))},
        {QStringLiteral("@"), Typing::mention(QString())},
        {QStringLiteral("hi @ann.b-c_d"), Typing::mention(QStringLiteral("ann.b-c_d"))},
        {QStringLiteral("a@b"), std::nullopt},
        {QStringLiteral("@ann #fu"), Typing::tag(QStringLiteral("fu"))},
        {QStringLiteral("#fun @an"), Typing::mention(QStringLiteral("an"))},
        {QStringLiteral("😀 @zoë"), Typing::mention(QStringLiteral("zoë"))},
        {QStringLiteral("@ann😀"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostCaption::typing(c.caption), c.typing) << c.caption.toStdString();
}

TEST(PostCaption, CompletingReplacesWhatIsTyped)
{
    // Only the final typed word is replaced and a space is appended. When typing finds nothing, as
    // with "#fun!", the caption comes back unchanged.
    const struct {
        const char* completion;
        QString caption;
        QString result;
    } cases[] = {
        {"cats", QStringLiteral("I love #ca"), QStringLiteral("I love #cats ")},
        {"jonas", QStringLiteral("hey @jo"), QStringLiteral("hey @jonas ")},
        {"jonas", QStringLiteral("#fun @"), QStringLiteral("#fun @jonas ")},
        {"été", QStringLiteral("😀 #é"), QStringLiteral("😀 #été ")},
        {"cats", QStringLiteral("nothing typed"), QStringLiteral("nothing typed")},
        {"cats", QStringLiteral("#fun!"), QStringLiteral("#fun!")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostCaption::completing(QString::fromUtf8(c.completion), c.caption), c.result) << c.caption.toStdString();

    // Too long a result is cut to 199 characters, losing the trailing space first.
    const QString prefix(190, u'x');
    // 190 x's, plus " #", "abcdefgh" and the space, make 201 characters; cutting to 199 removes
    // the space and the h. With "abcdefg" the total is 200, and only the space goes.
    EXPECT_EQ(PostCaption::completing(QStringLiteral("abcdefgh"), prefix + QStringLiteral(" #ab")),
              prefix + QStringLiteral(" #abcdefg"));
    EXPECT_EQ(PostCaption::completing(QStringLiteral("abcdefg"), prefix + QStringLiteral(" #ab")),
              prefix + QStringLiteral(" #abcdefg"));
}

TEST(PostCaption, TagsToSendSkipTheCaptionsAsciiHashtags)
{
    // Reduces tags to their ids so each expectation compares only which picked tags survive, in
    // order.
    const auto ids = [](const QList<MemeTag>& tags) {
        QList<qint64> result;
        for (const MemeTag& t : tags)
            result.append(t.id);
        return result;
    };
    const QList<MemeTag> funnyAndCats{{1, QStringLiteral("funny")}, {2, QStringLiteral("#Cats")}};
    // Matching ignores case and a leading #, so "so #Funny" covers "funny" and leaves "#Cats".
    EXPECT_EQ(ids(PostCaption::tagsToSend(funnyAndCats, u"so #Funny")), QList<qint64>{2});
    // With an empty caption, "cats" and "#CATS" count as one tag, and only the first one picked is
    // sent.
    EXPECT_EQ(ids(PostCaption::tagsToSend({{1, QStringLiteral("cats")}, {2, QStringLiteral("#CATS")}}, u"")),
              QList<qint64>{1});
    EXPECT_EQ(ids(PostCaption::tagsToSend(funnyAndCats, u"")), (QList<qint64>{1, 2}));
    // The caption "##tag" still covers the picked "tag", so nothing is sent.
    EXPECT_EQ(ids(PostCaption::tagsToSend({{1, QStringLiteral("tag")}}, u"##tag")), QList<qint64>{});
    // Only ASCII letters and digits make a caption's hashtag: "#café" is "caf", "#fun_times" is "fun".
    const QList<MemeTag> picked{{1, QStringLiteral("café")}, {2, QStringLiteral("caf")}, {3, QStringLiteral("fun")},
                                {4, QStringLiteral("fun_times")}, {5, QStringLiteral("#日本")}};
    // "#café" reads as "caf" and drops 2, "#fun_times" reads as "fun" and drops 3, and "#日本"
    // yields no hashtag, so 5 stays. Ids 1 and 4 stay because their full names never appear as
    // ASCII hashtags.
    EXPECT_EQ(ids(PostCaption::tagsToSend(picked, u"#café #fun_times #日本")), (QList<qint64>{1, 4, 5}));
}

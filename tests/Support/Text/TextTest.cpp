/*
 * Checks the text helpers for measuring, clipping, trimming, Unicode properties and case mapping.
 * Graphemes are counted as user-perceived characters and scalars as code points.
 */
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <gtest/gtest.h>

using namespace Support::Text;

TEST(TextMeasures, GraphemeClustersCountAsOne)
{
    // The family emoji is four people joined by three zero-width joiners: seven scalars but one
    // grapheme. The flag is two regional indicators.
    const struct { QString text; qsizetype graphemes; qsizetype scalars; } cases[] = {
        {QStringLiteral("👨‍👩‍👧‍👦"), 1, 7},
        {QStringLiteral("🇫🇷"), 1, 2},
        {QStringLiteral("e\u0301"), 1, 2},
        {QStringLiteral("\r\n"), 1, 2},
        {QStringLiteral("abc"), 3, 3},
        {QString(), 0, 0},
        {QStringLiteral("a😀b"), 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.graphemes) << c.text.toStdString();
        EXPECT_EQ(scalarCount(c.text), c.scalars) << c.text.toStdString();
    }
}

TEST(TextMeasures, ClipsKeepWholeGraphemes)
{
    const QString letters(499, u'a');
    // 499 one-byte letters plus the four-byte emoji make 503 bytes, so a 500-byte limit drops the
    // emoji whole and a 503-byte limit keeps it.
    EXPECT_EQ(clippedToUtf8Bytes(letters + QStringLiteral("😀"), 500), letters);
    EXPECT_EQ(clippedToUtf8Bytes(letters + QStringLiteral("😀"), 503), letters + QStringLiteral("😀"));
    // The flag is two four-byte scalars, so 2 + 8 = 10 exceeds 9 and the whole flag goes; half a
    // flag is never kept. In the next line, é takes 2 bytes and the emoji 4.
    EXPECT_EQ(clippedToUtf8Bytes(QStringLiteral("ab🇫🇷"), 9), QStringLiteral("ab"));
    EXPECT_EQ(utf8Length(QStringLiteral("é😀")), 6);
    // The count is in graphemes, so x plus the family fills two. A count beyond the length returns
    // the text unchanged.
    EXPECT_EQ(clippedToGraphemes(QStringLiteral("x👨‍👩‍👧‍👦y"), 2), QStringLiteral("x👨‍👩‍👧‍👦"));
    EXPECT_EQ(clippedToGraphemes(QStringLiteral("xy"), 5), QStringLiteral("xy"));
}

TEST(Trimming, DropsWhitespaceAtTheEndsOnly)
{
    // Line and paragraph separators, no-break spaces and ideographic spaces all count as trimmable
    // here.
    EXPECT_EQ(trimmedWhitespaceAndNewlines(QStringLiteral("\u2028 a  b\n\t\u2028")), QStringLiteral("a  b"));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(QStringLiteral(" \u00A0\u3000 ")), QString());
    // trimmedWhitespace strips only horizontal whitespace, so the newline and the line separators
    // survive at the ends.
    EXPECT_EQ(trimmedWhitespace(QStringLiteral(" \ta b\n ")), QStringLiteral("a b\n"));
    EXPECT_EQ(trimmedWhitespace(QStringLiteral("\u2028x\u2028")), QStringLiteral("\u2028x\u2028"));
    EXPECT_TRUE(isBlank(QStringLiteral(" \n")));
    EXPECT_FALSE(isBlank(QStringLiteral(" 😀 ")));
}

TEST(UnicodeProperties, AnswerTheRulesQuestions)
{
    EXPECT_TRUE(isEmoji(U'😀'));
    EXPECT_TRUE(isEmojiPresentation(U'😀'));
    EXPECT_TRUE(isEmoji(U'#'));
    EXPECT_FALSE(isEmojiPresentation(U'#'));
    EXPECT_TRUE(isLetter(U'é'));
    EXPECT_TRUE(isNumber(U'٣'));
    EXPECT_FALSE(isLetter(U'_'));
    EXPECT_TRUE(isWhiteSpace(U'\u2029'));
    EXPECT_FALSE(isHorizontalWhiteSpace(U'\n'));
}

TEST(CaseMapping, IsLocaleIndependent)
{
    // ß has no single uppercase letter and becomes SS.
    EXPECT_EQ(uppercased(QStringLiteral("straße i")), QStringLiteral("STRASSE I"));
    EXPECT_EQ(lowercased(QStringLiteral("İI")), QStringLiteral("i\u0307i"));
}

/*
 * Checks how comment text is split into runs of plain text, mentions, tags, links and meme links,
 * and the helpers built on the same scanning: listing mentions and tags, mention ranges counted in
 * Unicode scalars, finding and removing a picture link, telling emoji-only texts, and completing a
 * mention while typing. Besides fixed cases, a randomized test requires that runs always rebuild
 * their input with no two plain runs side by side, and a timing test guards against work growing
 * faster than the text.
 */
#include "Domain/Feed/Comments/CommentText.h"

#include "Domain/App/TestPrinters.h"
#include "Support/Text/TextMeasures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <random>

using namespace Domain;
using namespace Domain::CommentText;

namespace {

// Hosts for meme links; share.example.com below is recognised with or without a scheme.
const AppWeb web(QStringLiteral("share.example.com"), QStringLiteral("web.example.com"), QStringLiteral("old.example.com"));

// One-run shorthands for each kind; a meme run's link never carries a comment id and its flag is
// false.
Run plain(const QString& text) { return {Plain{text}}; }
Run mention(const QString& name) { return {Mention{name}}; }
Run tag(const QString& name) { return {Tag{name}}; }
Run linkRun(const QString& url, const QString& text) { return {Link{QUrl(url), text}}; }
Run memeRun(const QString& id, const QString& text) { return {Meme{CommentLink{id, std::nullopt, false}, text}}; }

// Joins every run's text, which must give back the original input exactly.
QString joined(const QList<Run>& runs)
{
    QString text;
    for (const Run& run : runs)
        text += run.text();
    return text;
}

} // namespace

// A sign right after a letter, digit, # or & starts nothing, so x@bob, ##tag and &#x27; stay
// plain; a tag needs a non-digit; a trailing period leaves a mention but a trailing hyphen stays;
// links are found as a whole, so # and @ inside them are not split out, an email becomes a mailto
// link, and meme URLs, even without a scheme, become meme runs.
TEST(CommentText, SplitsIntoRuns)
{
    const struct {
        QString text;
        QList<CommentText::Run> runs;
    } cases[] = {
        {"", {}},
        {"hello", {plain("hello")}},
        {"hi @bob.", {plain("hi "), mention("bob"), plain(".")}},
        {"@...", {plain("@...")}},
        {"@ann-", {mention("ann-")}},
        {"x@bob", {plain("x@bob")}},
        {"@bob@carl", {mention("bob"), plain("@carl")}},
        {"#123", {plain("#123")}},
        {"#a1 #1a", {tag("a1"), plain(" "), tag("1a")}},
        {"&#x27;", {plain("&#x27;")}},
        {"##tag", {plain("##tag")}},
        {"#Fun", {tag("Fun")}},
        {"#caf\u00E9_2", {tag("caf\u00E9_2")}},
        {"@j\u00F6rg", {mention("j\u00F6rg")}},
        {"see https://example.com/#frag and @x",
         {plain("see "), linkRun("https://example.com/#frag", "https://example.com/#frag"), plain(" and "),
          mention("x")}},
        {"mail bob@example.com", {plain("mail "), linkRun("mailto:bob@example.com", "bob@example.com")}},
        {"https://share.example.com/view/42 lol",
         {memeRun("42", "https://share.example.com/view/42"), plain(" lol")}},
        {"daduzed://meme/7 #wow", {memeRun("7", "daduzed://meme/7"), plain(" "), tag("wow")}},
        {"share.example.com/view/8", {memeRun("8", "share.example.com/view/8")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runs(c.text, web), c.runs) << c.text.toStdString();
}

// For 2000 random texts of up to 24 pieces, the runs must join back to the input exactly and
// neighbouring plain text must already be merged into one run.
TEST(CommentText, RunsAlwaysRebuildTheInput)
{
    // Pieces that exercise every recogniser and every UTF-16 shape: surrogate pairs, ZWJ sequences, flags.
    const QList<QString> pieces{
        "@", "#", ".", "-", "_", " ", "\n", "a", "Z", "7", "\u00E9", "e\u0301", "&", "/", ":", "(", ")",
        "\U0001F600", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1EB\U0001F1F7", "\u0664",
        "bob", "www.", "example.com", "https://", "daduzed://meme/", "share.example.com/view/", "@x.y", "#tag",
        "x@y.org", "?comment=3", QString(QChar(0xD83D)), // a lone surrogate
    };
    // A fixed seed makes any failing text reproducible.
    std::mt19937 random(1234);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        const QList<CommentText::Run> result = runs(text, web);
        ASSERT_EQ(joined(result), text) << text.toStdString();
        for (qsizetype i = 1; i < result.size(); ++i) {
            const bool bothPlain = std::holds_alternative<Plain>(result[i - 1].value)
                && std::holds_alternative<Plain>(result[i].value);
            ASSERT_FALSE(bothPlain) << text.toStdString();
        }
    }
}

TEST(CommentText, LongTextsTakeTimeInProportion)
{
    // 900,000 characters holding 64,000 links, mentions and tags each; with distinct names. Checking every
    // name against every link (or every name already met) takes many seconds; a linear pass well under one.
    QString text;
    for (int i = 0; text.size() < 900'000; ++i)
        text += QStringLiteral("@u%1 #t%1 e%1.com ").arg(i, 5, 10, QChar(u'0'));
    QElapsedTimer timer;
    timer.start();
    const QList<CommentText::Run> result = runs(text, web);
    const QList<QString> names = mentionedUsernames(text);
    const qint64 elapsed = timer.elapsed();

    ASSERT_EQ(joined(result), text);
    // One @ per chunk, so the @ count is the number of chunks, which mentions, links and tags must
    // each match.
    const qsizetype pieces = text.count(u'@');
    EXPECT_EQ(names.size(), pieces);
    EXPECT_EQ(std::count_if(result.begin(), result.end(), [](const CommentText::Run& run) { return std::holds_alternative<Link>(run.value); }), pieces);
    EXPECT_EQ(std::count_if(result.begin(), result.end(), [](const CommentText::Run& run) { return std::holds_alternative<Tag>(run.value); }), pieces);
    // Ten times what it needs on a loaded machine.
    EXPECT_LT(elapsed, 5000);
}

// Mentions are deduplicated ignoring case and keep the first spelling, while tags are lowercased
// and keep their duplicates.
TEST(CommentText, ListsMentionsAndTags)
{
    EXPECT_EQ(mentionedUsernames(QStringLiteral("@Bob and @bob and @carl")), (QList<QString>{"Bob", "carl"}));
    EXPECT_EQ(tags(QStringLiteral("#a #A #B")), (QList<QString>{"a", "a", "b"}));
    EXPECT_EQ(firstMention(QStringLiteral("thanks @bob and @ann")), QStringLiteral("bob"));
    EXPECT_EQ(firstTag(QStringLiteral("no tag here")), std::nullopt);
}

// Positions and lengths count Unicode scalars, not UTF-16 units: an emoji before a mention counts
// as 1 and a flag as 2; the length includes the @; an @ inside a URL is not a mention, so "@y"
// starts at 23.
TEST(CommentText, MentionRangesCountScalars)
{
    const struct {
        QString text;
        QList<MentionRange> ranges;
    } cases[] = {
        {"\U0001F600 @bob", {{2, 4}}},
        {"\U0001F1EB\U0001F1F7 @bob", {{3, 4}}},
        {"@a @bc", {{0, 2}, {3, 3}}},
        {"no mentions", {}},
        {"https://example.com/@x @y", {{23, 2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentionRanges(c.text), c.ranges) << c.text.toStdString();
}

// attachment skips links whose path has no image extension, ignoring the extension's case, and
// gives none when only such links exist; removing takes out the exact URL text and trims
// surrounding whitespace.
TEST(CommentText, FindsAndRemovesThePictureLink)
{
    EXPECT_EQ(attachment(QStringLiteral("look https://example.com/A.PNG")), QUrl("https://example.com/A.PNG"));
    EXPECT_EQ(attachment(QStringLiteral("https://example.com/page then https://media.example.com/x.gif")),
              QUrl("https://media.example.com/x.gif"));
    EXPECT_EQ(attachment(QStringLiteral("https://example.com/page")), std::nullopt);

    EXPECT_EQ(removing(QUrl("https://example.com/x.gif"), QStringLiteral(" nice https://example.com/x.gif \n")),
              QStringLiteral("nice"));
    // Written without the scheme the detector adds: nothing is removed, the text is still trimmed.
    EXPECT_EQ(removing(QUrl("http://example.com/x.gif"), QStringLiteral(" example.com/x.gif ")),
              QStringLiteral("example.com/x.gif"));
}

// Emoji separated by spaces pass up to six and fail at seven; empty or blank text fails; a digit
// or ® alone fails, but passes with the emoji presentation selector, the digit also taking a
// keycap.
TEST(CommentText, TellsEmojiOnlyTexts)
{
    const struct {
        QString text;
        bool emojiOnly;
    } cases[] = {
        {"\U0001F600 \U0001F600", true},
        {QString("\U0001F600").repeated(6), true},
        {QString("\U0001F600").repeated(7), false},
        {"\U0001F600a", false},
        {"", false},
        {"   ", false},
        {"1", false},
        {"1\uFE0F\u20E3", true},
        {"\u00AE", false},
        {"\u00AE\uFE0F", true},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isEmojiOnly(c.text), c.emojiOnly) << c.text.toStdString();
}

// The name being typed follows an @ that starts a word, runs to the end of the text with no
// whitespace, may hold dots, hyphens, underscores and digits, and may be empty right after a bare
// @.
TEST(CommentText, FollowsTheMentionBeingTyped)
{
    const struct {
        QString text;
        std::optional<QString> typed;
    } cases[] = {
        {"hi @bo", QStringLiteral("bo")},
        {"hi @", QStringLiteral("")},
        {"hi@bo", std::nullopt},
        {"@bo b", std::nullopt},
        {"@b.o-b_1", QStringLiteral("b.o-b_1")},
        {"line\n@ann", QStringLiteral("ann")},
        {"no sign", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentionBeingTyped(c.text), c.typed) << c.text.toStdString();

    // Completion replaces the typed name with the full one and adds a space; text with no mention
    // being typed comes back unchanged.
    EXPECT_EQ(completingMention(QStringLiteral("bob"), QStringLiteral("hi @bo")), QStringLiteral("hi @bob "));
    EXPECT_EQ(completingMention(QStringLiteral("bob"), QStringLiteral("hi")), QStringLiteral("hi"));
}

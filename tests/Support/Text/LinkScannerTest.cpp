/*
 * Checks LinkScanner::scan through a helper that turns each match into the text it covers and the
 * URL it yields. The cases cover links with a scheme, bare domains and emails that gain http or
 * mailto, text that must not match, trimming of punctuation and unbalanced brackets, UTF-16
 * offsets, and running time on long crafted input.
 */
#include "Support/Text/LinkScanner.h"

#include <gtest/gtest.h>

#include <chrono>

using Support::Text::LinkScanner;

namespace {

struct Found {
    QString written;
    QString url;
};

// location and length are UTF-16 offsets into text, so sliced gives back exactly what was written.
QList<Found> found(const QString& text)
{
    QList<Found> result;
    for (const auto& match : LinkScanner::scan(text))
        result.append({text.sliced(match.location, match.length), match.url.toString()});
    return result;
}

} // namespace

TEST(LinkScanner, FindsTheKindsOfLinks)
{
    const struct {
        QString text;
        QList<QString> written;
        QList<QString> urls;
    } cases[] = {
        {"see https://example.com/a?b=1#c now", {"https://example.com/a?b=1#c"}, {"https://example.com/a?b=1#c"}},
        {"open daduzed://meme/42?comment=7", {"daduzed://meme/42?comment=7"}, {"daduzed://meme/42?comment=7"}},
        {"ftp://files.example.org/x", {"ftp://files.example.org/x"}, {"ftp://files.example.org/x"}},
        {"www.example.com", {"www.example.com"}, {"http://www.example.com"}},
        {"www.example.internal/path", {"www.example.internal/path"}, {"http://www.example.internal/path"}},
        {"go to example.de/view/12 please", {"example.de/view/12"}, {"http://example.de/view/12"}},
        {"example.com:8080/x", {"example.com:8080/x"}, {"http://example.com:8080/x"}},
        {"mail bob.smith@example.com today", {"bob.smith@example.com"}, {"mailto:bob.smith@example.com"}},
        {"mailto:ann@example.org", {"mailto:ann@example.org"}, {"mailto:ann@example.org"}},
        {"two: a.com and b.org", {"a.com", "b.org"}, {"http://a.com", "http://b.org"}},
        {"caf\u00E9.de", {"caf\u00E9.de"}, {"http://caf\u00E9.de"}},
    };
    for (const auto& c : cases) {
        const auto links = found(c.text);
        // ASSERT ends this test on a count mismatch, because the loop below indexes both lists.
        ASSERT_EQ(links.size(), c.written.size()) << c.text.toStdString();
        for (qsizetype i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].written, c.written[i]) << c.text.toStdString();
            // The URLs are compared as parsed QUrls, not as exact strings.
            EXPECT_EQ(QUrl(links[i].url), QUrl(c.urls[i])) << c.text.toStdString();
        }
    }
}

TEST(LinkScanner, LeavesOrdinaryTextAlone)
{
    for (const QString text : {"", "hello", "e.g. this", "i.e.", "version 1.2.3", "hello.there", "10.30 am",
                               "@bob.smith", "#tag", "a..b.com", "-a.com-", "http://", "snake_case.com",
                               "user@localhost", "x@y"}) {
        const auto links = found(text);
        // value(0) yields an empty Found when the list is empty, so the message can always be
        // built.
        EXPECT_TRUE(links.isEmpty()) << text.toStdString() << " -> " << links.value(0).written.toStdString();
    }
}

// Each case must yield exactly one link. A closing bracket stays only when it balances an opening
// one inside the link, as in the wiki case. An apostrophe inside a word stays, while quotes and
// angle brackets around the link are dropped.
TEST(LinkScanner, TrimsTrailingPunctuationAndUnbalancedBrackets)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {"Look: https://example.com.", "https://example.com"},
        {"(https://example.com/a)", "https://example.com/a"},
        {"https://en.example.org/wiki/Meme_(film)).", "https://en.example.org/wiki/Meme_(film)"},
        {"[example.com/x]", "example.com/x"},
        {"really?! www.example.com?!", "www.example.com"},
        {"'https://example.com/it's'", "https://example.com/it's"},
        {"\"https://example.com/q\"", "https://example.com/q"},
        {"<https://example.com/a>", "https://example.com/a"},
        {"end example.com.", "example.com"},
        {"https://example.com/a,b,", "https://example.com/a,b"},
    };
    for (const auto& c : cases) {
        const auto links = found(c.text);
        ASSERT_EQ(links.size(), 1) << c.text.toStdString();
        EXPECT_EQ(links[0].written, c.written) << c.text.toStdString();
    }
}

TEST(LinkScanner, ReportsUtf16Ranges)
{
    // Each of the three emoji is a surrogate pair of two code units.
    const QString text = QStringLiteral("\U0001F600\U0001F1EB\U0001F1F7 x https://example.com");
    const auto links = LinkScanner::scan(text);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].location, 9); // three surrogate pairs, a space, "x" and a space
    EXPECT_EQ(links[0].length, 19);
}

TEST(LinkScanner, StaysLinearOnHostileInput)
{
    QString text;
    // The text is three runs of 140k, 100k and 40k characters. Each repeats a fragment that starts
    // something shaped like a host, a scheme or an email.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("a.b-c_(");
    text += QStringLiteral(" ");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("x://[");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("a@");
    // This is real wall-clock time. The two-second bound is loose, so only super-linear work
    // fails.
    const auto start = std::chrono::steady_clock::now();
    LinkScanner::scan(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Quadratic work on 300k characters would take minutes.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

/*
 * Checks how comment links are read from URLs and written back: the app's own scheme and the
 * share, web and old hosts an AppWeb names, each carrying a meme id and an optional comment id.
 * The round trip shows that url() always writes the app scheme form and that the third field does
 * not travel in the URL, so it reads back as false.
 */
#include "Domain/Feed/Comments/CommentLink.h"

#include "Domain/App/TestPrinters.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {
// Hosts the parser accepts; the m.web.example case below shows a subdomain of the web host is
// accepted too.
const AppWeb web(QStringLiteral("share.example"), QStringLiteral("web.example"), QStringLiteral("old.example"));
}

// Scheme and host compare case-insensitively but the path does not, so View fails; the meme id
// must be all decimal digits, any Unicode digits passing and kept as written; segments after the
// id are ignored but one before view is not; an empty comment parameter means none and the first
// of repeated ones wins; other hosts, look-alike hosts and other schemes give none.
TEST(CommentLink, ReadsTheAppAndWebForms)
{
    const struct {
        const char* url;
        std::optional<CommentLink> expected;
    } cases[] = {
        {"daduzed://meme/42", CommentLink{"42", std::nullopt, false}},
        {"DADUZED://MEME/42?comment=7", CommentLink{"42", QStringLiteral("7"), false}},
        {"daduzed://meme/", std::nullopt},
        {"daduzed://meme", std::nullopt},
        {"daduzed://user/42", std::nullopt},
        {"daduzed://meme/abc", std::nullopt},
        {"daduzed://meme/4a2", std::nullopt},
        {"daduzed://meme/%D9%A4%D9%A2", CommentLink{QStringLiteral("\u0664\u0662"), std::nullopt, false}},
        {"https://share.example/view/42", CommentLink{"42", std::nullopt, false}},
        {"http://m.web.example/view/42/more", CommentLink{"42", std::nullopt, false}},
        {"https://old.example/view", std::nullopt},
        {"https://share.example/View/42", std::nullopt},
        {"https://share.example/en/view/42", std::nullopt},
        {"https://share.example/show.php?id=42&comment=9", CommentLink{"42", QStringLiteral("9"), false}},
        {"https://share.example/show.php", std::nullopt},
        {"https://share.example/show.php?id=", std::nullopt},
        {"https://share.example/view/42?comment=", CommentLink{"42", std::nullopt, false}},
        {"https://share.example/view/42?comment=1&comment=2", CommentLink{"42", QStringLiteral("1"), false}},
        {"https://elsewhere.example/view/42", std::nullopt},
        {"https://notshare.example/view/42", std::nullopt},
        {"ftp://share.example/view/42", std::nullopt},
        {"https://share.example", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommentLink::fromUrl(QUrl(QString::fromUtf8(c.url)), web), c.expected) << c.url;
}

TEST(CommentLink, BuildsTheAppLinkAndReadsItBack)
{
    const CommentLink withComment{"42", QStringLiteral("7"), true};
    EXPECT_EQ(withComment.url().toString(), QStringLiteral("daduzed://meme/42?comment=7"));
    EXPECT_EQ(CommentLink::fromUrl(withComment.url(), web), (CommentLink{"42", QStringLiteral("7"), false}));

    const CommentLink plain{"9", std::nullopt, false};
    EXPECT_EQ(plain.url().toString(), QStringLiteral("daduzed://meme/9"));
    EXPECT_EQ(CommentLink::fromUrl(plain.url(), web), plain);

    // A comment id with reserved characters survives the trip.
    const CommentLink odd{"5", QStringLiteral("a&b=c d"), false};
    EXPECT_EQ(CommentLink::fromUrl(odd.url(), web), odd);
}

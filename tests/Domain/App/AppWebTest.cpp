/*
 * Checks AppWeb built from three hosts: which URLs count as its own links, and which meme
 * addresses it builds. One shared instance serves these tests, and its first host is given in
 * mixed case so that host matching and host() are checked for case folding.
 */
#include "Domain/App/AppWeb.h"

#include <gtest/gtest.h>

using Domain::AppWeb;

namespace {
// The first host is written in mixed case; host() is expected to return it lower-cased, and link
// matching is expected to ignore case.
const AppWeb web(QStringLiteral("Share.Example.com"), QStringLiteral("web.example.com"),
                 QStringLiteral("old.example.net"));
}

TEST(AppWeb, TellsOwnLinks)
{
    const struct {
        const char* url;
        bool own;
    } cases[] = {
        {"https://share.example.com/view/1", true},
        {"http://web.example.com", true},
        {"https://old.example.net/x", true},
        {"https://m.share.example.com/view/1", true},
        {"https://a.b.old.example.net/", true},
        {"HTTPS://SHARE.EXAMPLE.COM/view/1", true},
        {"https://notshare.example.com/view/1", false},
        {"https://example.com/view/1", false},
        {"https://share.example.com.evil.org/view/1", false},
        {"ftp://share.example.com/view/1", false},
        {"daduzed://share.example.com/view/1", false},
        {"share.example.com/view/1", false},
        {"https:///view/1", false},
    };
    // The cases set these rules: only http and https count; the host must be one of the three
    // hosts or a subdomain of one, matched on whole labels. A host that only ends in the same
    // letters, or that starts with an own host, is not own, and neither is a URL with no scheme or
    // no host.
    for (const auto& c : cases)
        EXPECT_EQ(web.isOwnLink(QUrl(QString::fromUtf8(c.url))), c.own) << c.url;
}

TEST(AppWeb, UnsetHostsOwnNothing)
{
    // A default-built AppWeb has no hosts and must claim nothing, not even a host that starts with
    // a dot.
    const AppWeb unset;
    EXPECT_FALSE(unset.isOwnLink(QUrl("https://example.com/")));
    EXPECT_FALSE(unset.isOwnLink(QUrl("https://.example.com/")));
}

TEST(AppWeb, BuildsTheMemeAddresses)
{
    EXPECT_EQ(web.host(), QStringLiteral("share.example.com"));
    // A text that is not an id gives nullopt instead of a page. The meme page uses https and the
    // lower-cased first host, while chatMemeToken uses http and the third host.
    EXPECT_EQ(web.memePage(QStringLiteral("123")), QUrl("https://share.example.com/view/123"));
    EXPECT_EQ(web.memePage(QStringLiteral("not an id")), std::nullopt);
    EXPECT_EQ(web.chatMemeToken(QStringLiteral("123")), QStringLiteral("http://old.example.net/view/123"));
    EXPECT_EQ(AppWeb::watermark(), QStringLiteral("Daduzed & Zizid"));
}

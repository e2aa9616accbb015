/*
 * Checks which chat links get a preview card, how video ids and site names are taken from URLs,
 * and that the null repository never yields a card. Most tests are tables of URLs run through one
 * call, with SCOPED_TRACE naming the failing row. The shared AppWeb value supplies the hosts whose
 * links count as the app's own.
 */
#include "Domain/Chat/ChatMessage.h"
#include "Domain/Chat/LinkPreview.h"
#include "Domain/Chat/LinkPreviewLink.h"
#include "Domain/Chat/YouTubeVideo.h"

#include "Domain/Chat/ChatTesting.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

const AppWeb web(QStringLiteral("share.test"), QStringLiteral("app.test"), QStringLiteral("old.test"));

// Flattens YouTubeVideo::fromUrl to the bare id, so each table row can compare against an optional
// string.
std::optional<QString> videoId(const char* url)
{
    if (const auto video = YouTubeVideo::fromUrl(QUrl(QString::fromUtf8(url))))
        return video->id;
    return std::nullopt;
}

} // namespace

TEST(LinkPreviews, WhichLinksCanHaveACard)
{
    // Scheme is matched case-insensitively and only http and https qualify. A host with no dot is
    // refused. Image extensions are refused in any letter case.
    const QList<std::pair<const char*, bool>> cases{
        {"https://news.test/story", true},
        {"HTTPS://news.test/story", true},
        {"http://news.test", true},
        {"ftp://news.test/story", false},
        {"https://intranet/story", false},
        {"https://news.test/photo.PNG", false},
        {"https://news.test/photo.heic", false},
        {"https://share.test/about", false},
        {"https://www.app.test/x", false},
    };
    for (const auto& [url, previewable] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(LinkPreviewLink::isPreviewable(QUrl(QString::fromUtf8(url)), web), previewable);
    }
}

TEST(LinkPreviews, ThePreviewLinkIsTheFirstLinkThatCanHaveACard)
{
    // Binds the shared AppWeb so each check below reads as one call on a message.
    auto previewOf = [](const ChatMessage& m) { return m.previewURL(web); };
    const ChatMessage message = ChatTesting::message(
        "1", "a", "see https://pics.test/a.png and https://news.test/story and https://more.test/");
    // The PNG link is skipped because it cannot have a card. The third link is never reached
    // because only the first previewable link counts.
    EXPECT_EQ(previewOf(message), QUrl("https://news.test/story"));
    // Own memes and own pages get no card.
    EXPECT_EQ(previewOf(ChatTesting::message("1", "a", "http://old.test/view/12 https://share.test/help")), std::nullopt);

    // Each copy differs from the previewable message in one field, so a nullopt result is down to
    // that field alone.
    ChatMessage fromBot = message;
    fromBot.authorId = ChatMessage::botAccountId;
    ChatMessage withMeme = message;
    withMeme.meme = FeedTesting::memeBy("5", std::nullopt);
    EXPECT_EQ(previewOf(fromBot), std::nullopt);
    EXPECT_EQ(previewOf(withMeme), std::nullopt);
    EXPECT_EQ(previewOf(ChatTesting::message("1", "a", "https://stickers.test/s.png#sticker")), std::nullopt);
}

TEST(LinkPreviews, VideoLinksOfTheVideoSite)
{
    const QList<std::pair<const char*, std::optional<QString>>> cases{
        {"https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtu.be/dQw4w9WgXcQ?t=3", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQx", std::nullopt},
        {"https://youtu.be/dQw4w9+gXcQ", std::nullopt},
        {"https://youtu.be/", std::nullopt},
        {"https://m.youtu.be/dQw4w9WgXcQ", std::nullopt},
        {"https://www.YouTube.com/watch?list=x&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/watch?v=short", std::nullopt},
        {"https://youtube.com/watch?V=dQw4w9WgXcQ", std::nullopt},
        {"https://youtube.com/watch?v", std::nullopt},
        {"https://youtube.com/Watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://m.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/v/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/shorts", std::nullopt},
        {"https://youtube.com/@channel", std::nullopt},
        {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        // Look-alike hosts are not the video site.
        {"https://evil-youtube-nocookie.com/embed/dQw4w9WgXcQ", std::nullopt},
        {"https://notyoutube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://youtube.com.evil.test/watch?v=dQw4w9WgXcQ", std::nullopt},
    };
    for (const auto& [url, id] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(videoId(url), id);
    }
    // The thumbnail URL is built from the id alone, with no network lookup.
    EXPECT_EQ(YouTubeVideo{"dQw4w9WgXcQ"}.thumbnailURL(), QUrl("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
}

TEST(LinkPreviews, SiteNames)
{
    const QList<std::pair<const char*, const char*>> cases{
        {"https://youtube.com/watch?v=dQw4w9WgXcQ", "YouTube"},
        {"https://www.youtube.com/@channel", "youtube.com"},
        {"https://mobile.twitter.com/someone", "X"},
        {"https://old.reddit.com/r/x", "Reddit"},
        {"https://notreddit.com/r/x", "notreddit.com"},
        {"https://WWW.News.Test/a", "news.test"},
        {"https://mobile.news.test/a", "news.test"},
        {"https://www.m.news.test/a", "m.news.test"},
        {"https://evil-youtube-nocookie.com/embed/dQw4w9WgXcQ", "evil-youtube-nocookie.com"},
        {"mailto:someone@news.test", ""},
    };
    for (const auto& [url, name] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(LinkPreviewLink::siteName(QUrl(QString::fromUtf8(url))), QString::fromUtf8(name));
    }
}

TEST(LinkPreviews, TheNullRepositoryHasNoCards)
{
    // Both the cached lookup and the asynchronous one return nullopt; runSync drives the task to
    // its end.
    NoLinkPreviews previews;
    const QUrl url("https://news.test/story");
    EXPECT_EQ(previews.cachedPreview(url), std::nullopt);
    EXPECT_EQ(TestKit::runSync(previews.preview(url)), std::nullopt);
}

} // namespace Domain

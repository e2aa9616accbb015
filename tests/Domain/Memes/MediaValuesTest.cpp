/*
 * Checks small value types around the output and the media: which picture a rendered meme shows in
 * a chat and how its format is read from text, which prepared media count as moving, that the
 * shrinker that does nothing never gives a file, the watermark's text, and sticker animation
 * flags.
 */
#include "Domain/Memes/PreparedMedia.h"
#include "Domain/Memes/RenderedMeme.h"
#include "Domain/Memes/StickerSource.h"
#include "Domain/Memes/VideoShrinking.h"
#include "Domain/Memes/WatermarkStamp.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace Domain;

TEST(RenderedMeme, ChatPictureAndFormat)
{
    const QUrl file = QUrl::fromLocalFile("/out/meme.mp4");
    const QUrl preview = QUrl::fromLocalFile("/out/preview.jpg");
    const QUrl gif = QUrl::fromLocalFile("/out/meme.gif");
    // An mp4 shows its GIF when it has one and otherwise its preview, while jpeg and gif show the
    // rendered file itself.
    const struct {
        RenderedMeme::Format format;
        std::optional<QUrl> gifURL;
        QUrl expected;
    } cases[] = {
        {RenderedMeme::Format::mp4, gif, gif},
        {RenderedMeme::Format::mp4, std::nullopt, preview},
        {RenderedMeme::Format::jpeg, std::nullopt, file},
        {RenderedMeme::Format::gif, std::nullopt, file},
    };
    for (const auto& c : cases) {
        const RenderedMeme meme{file, c.format, preview, c.gifURL, {10, 10}};
        EXPECT_EQ(meme.chatPictureURL(), c.expected);
        // Only the mp4 format counts as video.
        EXPECT_EQ(meme.isVideo(), c.format == RenderedMeme::Format::mp4);
    }
    // The optional GIF URL takes part in equality.
    EXPECT_NE((RenderedMeme{file, RenderedMeme::Format::mp4, preview, gif, {}}),
              (RenderedMeme{file, RenderedMeme::Format::mp4, preview, std::nullopt, {}}));
    // Reading a format is case-sensitive and accepts no alias: "JPEG" and "jpg" both give nullopt.
    EXPECT_EQ(renderedFormatFromRawValue(u"gif"), RenderedMeme::Format::gif);
    EXPECT_EQ(renderedFormatFromRawValue(u"JPEG"), std::nullopt);
    EXPECT_EQ(renderedFormatFromRawValue(u"jpg"), std::nullopt);
}

TEST(PreparedMedia, OnlyStillPicturesStandStill)
{
    EXPECT_FALSE((PreparedMedia{PreparedMedia::Kind::still, {}, {}}).isMoving());
    EXPECT_TRUE((PreparedMedia{PreparedMedia::Kind::animated, {}, {}}).isMoving());
    EXPECT_TRUE((PreparedMedia{PreparedMedia::Kind::video, {}, {}}).isMoving());
}

TEST(NoVideoShrinking, NeverAnswersAFile)
{
    // Neither a 1 GiB limit nor a zero limit yields a file.
    NoVideoShrinking shrinker;
    EXPECT_EQ(TestKit::runSync(shrinker.shrunk(QUrl::fromLocalFile("/v.mp4"), 1 << 30, QUrl::fromLocalFile("/out"))),
              std::nullopt);
    EXPECT_EQ(TestKit::runSync(shrinker.shrunk(QUrl::fromLocalFile("/v.mp4"), 0, QUrl::fromLocalFile("/out"))),
              std::nullopt);
}

TEST(WatermarkStamp, TextIsUpperCasedOnce)
{
    // The second check compares addresses, so text() returns a reference to one stored string
    // instead of building a new one per call.
    EXPECT_EQ(WatermarkStamp::text(), QString("DADUZED & ZIZID"));
    EXPECT_EQ(&WatermarkStamp::text(), &WatermarkStamp::text());
}

TEST(StickerSource, AnimationAndEmptyPage)
{
    // Only the Giphy source counts as animated; a remote URL ending in .gif does not.
    EXPECT_TRUE(StickerSource::giphy({"a", QUrl("https://e.com/p"), QUrl("https://e.com/i")}).isAnimated());
    EXPECT_FALSE(StickerSource::remote(QUrl("https://e.com/s.gif")).isAnimated());
    EXPECT_FALSE(StickerSource::bundled("").isAnimated());
    // The empty page holds no stickers and offers no further page.
    EXPECT_TRUE(GiphyStickerPage::empty().stickers.isEmpty());
    EXPECT_FALSE(GiphyStickerPage::empty().hasMore);
}

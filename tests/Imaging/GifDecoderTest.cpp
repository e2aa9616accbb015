#include "Imaging/GifDecoder.h"

#include "Support/Kit/GifFixture.h"

#include <gtest/gtest.h>

using Imaging::GifDecoder;
using TestKit::gifShade;

namespace {

QColor at(const std::optional<QImage>& image, int x, int y)
{
    return image ? QColor::fromRgba(image->pixel(x, y)) : QColor();
}

} // namespace

TEST(GifDecoder, ComposesEachFrameOverTheOnesBeforeItAsItsDisposalSays)
{
    const QSize screen(10, 10);
    // 1: the whole screen; 2: a corner, kept; 3: another corner, cleared afterwards; 4: a pixel, then the screen
    // as it was before it; 5: one more pixel, with entry 6 transparent.
    const QByteArray bytes = TestKit::gif(screen, {{QRect(0, 0, 10, 10), 1},
                                                   {QRect(0, 0, 2, 2), 2},
                                                   {QRect(8, 8, 2, 2), 3, 10, 2},
                                                   {QRect(5, 5, 1, 1), 4, 10, 3},
                                                   {QRect(6, 6, 2, 1), 6, 10, 0, 6}});
    GifDecoder gif(bytes);
    ASSERT_TRUE(gif.canDecode());
    EXPECT_EQ(gif.frameCount(), 5);
    const std::optional<QImage> first = gif.next(screen);
    EXPECT_EQ(at(first, 5, 5), gifShade(1));
    const std::optional<QImage> second = gif.next(screen);
    EXPECT_EQ(at(second, 0, 0), gifShade(2));
    EXPECT_EQ(at(second, 5, 5), gifShade(1));
    const std::optional<QImage> third = gif.next(screen);
    EXPECT_EQ(at(third, 9, 9), gifShade(3));
    EXPECT_EQ(at(third, 0, 0), gifShade(2));
    const std::optional<QImage> fourth = gif.next(screen);
    EXPECT_EQ(at(fourth, 5, 5), gifShade(4));
    EXPECT_EQ(at(fourth, 9, 9).alpha(), 0);
    const std::optional<QImage> fifth = gif.next(screen);
    EXPECT_EQ(at(fifth, 5, 5), gifShade(1));
    // Transparent pixels leave what was below them.
    EXPECT_EQ(at(fifth, 6, 6), gifShade(1));
    EXPECT_FALSE(gif.next(screen));
}

TEST(GifDecoder, LeavesOutAFrameThatCannotBeDecodedAndGoesOn)
{
    const QByteArray bytes = TestKit::gif({4, 4}, {{QRect(0, 0, 4, 4), 1},
                                                   {QRect(0, 0, 4, 4), 2, 10, 0, -1, true},
                                                   {QRect(0, 0, 2, 2), 3}});
    GifDecoder gif(bytes);
    EXPECT_TRUE(gif.next({4, 4}));
    EXPECT_FALSE(gif.next({4, 4}));
    const std::optional<QImage> third = gif.next({4, 4});
    EXPECT_EQ(at(third, 0, 0), gifShade(3));
    EXPECT_EQ(at(third, 3, 3), gifShade(1));
}

TEST(GifDecoder, ScalesTheWholeScreenToTheSizeAsked)
{
    GifDecoder gif(TestKit::gif({400, 200}, {{QRect(0, 0, 1, 1), 1}, {QRect(200, 0, 200, 200), 2}}));
    EXPECT_EQ(gif.canvasSize(), QSize(400, 200));
    EXPECT_EQ(gif.next({40, 20})->size(), QSize(40, 20));
    // A frame only composed gives no picture.
    EXPECT_FALSE(gif.next({}));
    EXPECT_EQ(gif.nextIndex(), 2);
}

TEST(GifDecoder, RefusesScreensPastTheLimitAndBytesThatAreNoGif)
{
    EXPECT_FALSE(GifDecoder(TestKit::gif({65535, 65535}, {{QRect(0, 0, 1, 1), 1}})).canDecode());
    EXPECT_FALSE(GifDecoder(TestKit::gif({10, 10}, {})).canDecode());
    EXPECT_FALSE(GifDecoder(QByteArray("\x89PNG")).structure());
    GifDecoder none(QByteArray("GIF89a"));
    EXPECT_FALSE(none.canDecode());
    EXPECT_FALSE(none.next({1, 1}));
}

TEST(GifDecoder, KeptRastersComposeTheSameFramesWithoutDecodingAgain)
{
    const QSize screen(10, 10);
    // Disposal, transparency and a frame that cannot be decoded, all of which must come out as they would.
    const QList<TestKit::GifFixtureFrame> frameLayout{{QRect(0, 0, 10, 10), 1},
                                                      {QRect(8, 8, 2, 2), 3, 10, 2},
                                                      {QRect(0, 0, 10, 10), 2, 10, 0, -1, true},
                                                      {QRect(5, 5, 1, 1), 4, 10, 3},
                                                      {QRect(6, 6, 2, 1), 6, 10, 0, 6}};
    const QByteArray bytes = TestKit::gif(screen, frameLayout);
    GifDecoder first(bytes);
    first.keepRasters(100 * 1024);
    QList<std::optional<QImage>> frames;
    for (int i = 0; i < first.frameCount(); ++i)
        frames.append(first.next(screen));
    const std::shared_ptr<const GifDecoder::Rasters> rasters = first.keptRasters();
    ASSERT_TRUE(rasters);
    EXPECT_FALSE(rasters->at(2));

    // Given the rasters, a decoder of a file laid out alike but coloured otherwise makes the first file's frames:
    // it composes what it was given and decodes nothing.
    const QList<QColor> otherColours(8, Qt::magenta);
    GifDecoder again(TestKit::gif(screen, frameLayout, otherColours), rasters);
    ASSERT_EQ(again.frameCount(), first.frameCount());
    for (int i = 0; i < again.frameCount(); ++i) {
        const std::optional<QImage> frame = again.next(screen);
        ASSERT_EQ(frame.has_value(), frames[i].has_value()) << "frame " << i;
        if (frame)
            EXPECT_EQ(*frame, *frames[i]) << "frame " << i;
    }
    GifDecoder plain(TestKit::gif(screen, frameLayout, otherColours));
    EXPECT_NE(plain.next(screen), frames[0]);

    // Past the limit, or before every frame is composed, nothing is offered.
    GifDecoder small(bytes);
    small.keepRasters(2000);
    while (small.next(screen) || small.nextIndex() < small.frameCount()) {
    }
    EXPECT_FALSE(small.keptRasters());
    GifDecoder partial(bytes);
    partial.keepRasters(100 * 1024);
    partial.next(screen);
    EXPECT_FALSE(partial.keptRasters());
}

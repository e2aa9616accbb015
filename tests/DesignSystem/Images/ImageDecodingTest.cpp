/*
 * Checks decodeImage and the LoadedImage and applyFilter helpers. It covers frame thinning for
 * long or memory-heavy GIFs, delay floors, screen-sized frames, damaged frames, bounding the
 * longest side, orientation, and rejection of bytes that are no picture. It also covers memory
 * cost counted per frame, and filters mapped over every frame.
 */
#include "DesignSystem/Fixtures/Pictures.h"
#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Images/ImageFilter.h"
#include "DesignSystem/Images/LoadedImage.h"
#include "Support/Kit/GifFixture.h"

#include <gtest/gtest.h>

using namespace DesignSystem;
using DesignSystemFixtures::gif;
using DesignSystemFixtures::picture;

TEST(DecodeImage, KeepsEveryOtherFrameOfLongAnimationsAtTwiceTheirDelay)
{
    struct Case {
        int frames;
        int keptFrames;
        double duration;
    };
    const Case cases[] = {
        {91, 46, 46 * 0.05 * 2},
        {90, 90, 90 * 0.05},
        {2, 2, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The second argument bounds the longest side in pixels.
        const LoadedImage loaded{decodeImage(gif(QSize(8, 6), c.frames, 5), 100)};
        ASSERT_TRUE(loaded.image);
        EXPECT_TRUE(loaded.isAnimated());
        EXPECT_EQ(loaded.image->frames().size(), c.keptFrames);
        EXPECT_NEAR(loaded.image->duration(), c.duration, 1e-9);
    }
}

TEST(DecodeImage, KeepsFrames0246OfALongAnimation)
{
    // Fixture frame i is filled with palette entry i: (i, 255 - i, 7i mod 256).
    const LoadedImage loaded{decodeImage(gif(QSize(4, 4), 91, 5), 100)};
    ASSERT_EQ(loaded.image->frames().size(), 46);
    // Kept frame k comes from source frame 2k. Kept frame 45 is source frame 90, the last one.
    for (int kept : {0, 1, 2, 45}) {
        const int source = kept * 2;
        EXPECT_EQ(QColor(loaded.image->frames().at(kept)->bitmap().pixel(1, 1)),
                  QColor(source, 255 - source, (source * 7) % 256))
            << kept;
    }
}

TEST(DecodeImage, ShortOrMissingDelaysPlayForATenth)
{
    // Delays of 0 and 1 cs, and a missing delay, each become 0.1 s. A delay of 2 cs stays 0.02 s,
    // so only delays below 2 cs are raised.
    const LoadedImage loaded{decodeImage(gif(QSize(4, 4), {0, 1, 2, std::nullopt, 50}), 100)};
    ASSERT_TRUE(loaded.isAnimated());
    EXPECT_NEAR(loaded.image->duration(), 0.1 + 0.1 + 0.02 + 0.1 + 0.5, 1e-9);
}

TEST(DecodeImage, GifsAreBoundedByTheirScreenAndDamagedFramesAreLeftOut)
{
    // A one-pixel first frame on a large screen: every frame is the whole screen at the bound, not the first
    // frame's size.
    const LoadedImage large{decodeImage(
        TestKit::gif({4000, 2000}, {{QRect(0, 0, 1, 1), 1}, {QRect(2000, 1000, 2000, 1000), 2}}), 100)};
    ASSERT_TRUE(large.isAnimated());
    for (const ImageRef& frame : large.image->frames())
        EXPECT_EQ(frame->bitmap().size(), QSize(100, 50));
    EXPECT_EQ(QColor(large.image->frames().at(1)->bitmap().pixel(80, 40)), TestKit::gifShade(2));

    const QRect all(0, 0, 8, 8);
    const LoadedImage damaged{decodeImage(
        TestKit::gif({8, 8}, {{all, 1, 10}, {all, 2, 20, 0, -1, true}, {all, 3, 30}}), 100)};
    ASSERT_TRUE(damaged.isAnimated());
    ASSERT_EQ(damaged.image->frames().size(), 2);
    EXPECT_EQ(QColor(damaged.image->frames().at(1)->bitmap().pixel(4, 4)), TestKit::gifShade(3));
    EXPECT_NEAR(damaged.image->duration(), 0.4, 1e-9);
}

TEST(DecodeImage, KeepsFewerFramesWhenTheyWouldPassThePixelBudget)
{
    // 100 frames of a 1024 × 1024 screen at full size: 100 Mi pixels. Every fourth frame fits the budget of
    // 32 Mi pixels; each kept frame plays for the four it stands for, so the animation keeps its length.
    const QSize screen(1024, 1024);
    // After the first full-screen frame, 99 one-pixel updates follow. A bound of 0 means no bound,
    // so each decoded frame is the whole 1024×1024 composite. 100 Mi pixels over a 32 Mi budget
    // keeps every fourth frame: 25 frames, 25 Mi pixels.
    QList<TestKit::GifFixtureFrame> frames{{QRect(QPoint(0, 0), screen), 1}};
    for (int i = 1; i < 100; ++i)
        frames.append({QRect(i, i, 1, 1), 2});
    const LoadedImage loaded{decodeImage(TestKit::gif(screen, frames), 0)};
    ASSERT_TRUE(loaded.isAnimated());
    EXPECT_EQ(loaded.image->frames().size(), 25);
    // memoryCost is in bytes, four per pixel, so dividing by 4 compares pixels with the budget.
    EXPECT_LE(memoryCost(loaded) / 4, decodedPixelBudget);
    // The length is kept because each kept frame plays for the four it stands for.
    EXPECT_NEAR(loaded.image->duration(), 10, 1e-9);
}

TEST(DecodeImage, StillPicturesAndOneFrameGifsAreNotAnimated)
{
    // A one-frame GIF behaves like a still, and still() returns the image itself.
    for (const QByteArray& bytes : {gif(QSize(10, 10), 1, 5), picture(QSize(10, 10)), picture(QSize(10, 10), "JPEG")}) {
        const LoadedImage loaded{decodeImage(bytes, 100)};
        ASSERT_TRUE(loaded.image);
        EXPECT_FALSE(loaded.isAnimated());
        EXPECT_EQ(loaded.still(), loaded.image);
        EXPECT_EQ(loaded.image->size(), QSizeF(10, 10));
    }
}

TEST(DecodeImage, BoundsTheLongestSideAndAppliesOrientation)
{
    struct Case {
        QByteArray bytes;
        int maxPixelSize;
        QSize expected;
    };
    // The longest side is scaled down to the bound while keeping the aspect ratio. Small pictures
    // are not enlarged, and 0 leaves the size alone. Rotate90 swaps the sides before bounding, so
    // 400×200 becomes 200×400 and then 50×100.
    const Case cases[] = {
        {picture(QSize(400, 200)), 100, QSize(100, 50)},
        {picture(QSize(200, 400)), 100, QSize(50, 100)},
        {picture(QSize(40, 20)), 100, QSize(40, 20)},
        {picture(QSize(40, 20)), 0, QSize(40, 20)},
        {gif(QSize(300, 150), 3, 5), 60, QSize(60, 30)},
        {picture(QSize(40, 20), "JPEG", Qt::red, QImageIOHandler::TransformationRotate90), 100, QSize(20, 40)},
        {picture(QSize(400, 200), "JPEG", Qt::red, QImageIOHandler::TransformationRotate90), 100, QSize(50, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected.width() << "x" << c.expected.height());
        const ImageRef image = decodeImage(c.bytes, c.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bitmap().size(), c.expected);
        // Every frame of an animation has the same bounded size as its first bitmap.
        for (const ImageRef& frame : image->frames())
            EXPECT_EQ(frame->bitmap().size(), c.expected);
    }
}

TEST(DecodeImage, GivesNothingForBytesThatAreNoPicture)
{
    // Empty bytes, HTML, zeros and a PNG cut to 20 bytes all decode to null.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<html>not found</html>"), QByteArray(1000, '\0'),
                                    picture(QSize(10, 10)).left(20)})
        EXPECT_EQ(decodeImage(bytes, 100), nullptr);
}

TEST(LoadedImage, CostsItsBitmapBytesForEveryFrame)
{
    // 200 × 100 pixels at 4 bytes is 80000.
    EXPECT_EQ(memoryCost(LoadedImage{Image::still(QImage(200, 100, QImage::Format_ARGB32), 2)}), 80000);
    const ImageRef frame = Image::still(QImage(10, 10, QImage::Format_ARGB32), 1);
    // Three frames cost 3 × 400 = 1200 even when they are the same object.
    EXPECT_EQ(memoryCost(LoadedImage{Image::animated({frame, frame, frame}, 0.3)}), 1200);
    // An animation of a single frame counts once and is not animated.
    const LoadedImage single{Image::animated({frame}, 0.1)};
    EXPECT_FALSE(single.isAnimated());
    EXPECT_EQ(single.still(), frame);
    EXPECT_EQ(memoryCost(single), 400);
    // An animation with no frames is null.
    EXPECT_EQ(Image::animated({}, 1), nullptr);
}

TEST(ApplyFilter, MapsEveryFrameAndKeepsAnAnimationAnimated)
{
    // Converts to ARGB32, inverts and shrinks to 2×2, so both the size and the pixels show that
    // the filter ran.
    const ImageFilter invert{QStringLiteral("invert"), [](const QImage& image) {
                                 QImage copy = image.convertToFormat(QImage::Format_ARGB32);
                                 copy.invertPixels();
                                 return copy.scaled(2, 2);
                             }};
    const LoadedImage animated{decodeImage(gif(QSize(4, 4), 3, 10), 100)};
    const LoadedImage filtered = applyFilter(invert, animated);
    ASSERT_TRUE(filtered.isAnimated());
    EXPECT_EQ(filtered.image->frames().size(), 3);
    // The animation keeps its duration through the filter.
    EXPECT_DOUBLE_EQ(filtered.image->duration(), animated.image->duration());
    EXPECT_EQ(filtered.image->frames().at(1)->bitmap().size(), QSize(2, 2));

    const LoadedImage still{decodeImage(picture(QSize(4, 4)), 100)};
    const LoadedImage filteredStill = applyFilter(invert, still);
    EXPECT_FALSE(filteredStill.isAnimated());
    EXPECT_EQ(filteredStill.image->size(), QSizeF(2, 2));
    // The first pixel differs because it was inverted.
    EXPECT_NE(filteredStill.image->bitmap().pixel(0, 0), still.image->bitmap().pixel(0, 0));
}

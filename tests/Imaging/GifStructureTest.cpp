/*
 * Checks GifStructure::read and GifStructure::seconds against GIF bytes built by the test fixture.
 * read turns the bytes into a screen size, a canvas and one Frame per image, each holding its
 * rectangle, delay, disposal, transparent index and byte span. Damaged input still reads, with
 * fewer frames. Input that is not a GIF gives nothing. seconds maps a stated delay to a playing
 * time.
 */
#include "Imaging/GifStructure.h"

#include "Support/Kit/GifFixture.h"

#include <gtest/gtest.h>

using Imaging::GifStructure;
using TestKit::GifFixtureFrame;

TEST(GifStructure, ReadsTheScreenAndEachFramesRectangleAndControl)
{
    // In each entry, the third value becomes the frame's delay, with std::nullopt meaning no delay
    // was stated. The fourth value is the disposal code: 2 means clear and 3 means restore
    // previous. The fifth is the transparent index. The assertions below check each of these.
    const QByteArray bytes = TestKit::gif({30, 20}, {{QRect(0, 0, 30, 20), 1, 0}, {QRect(5, 6, 7, 8), 2, std::nullopt},
                                                     {QRect(1, 1, 2, 2), 3, 7, 2, 3}, {QRect(0, 0, 1, 1), 4, 5, 3}});
    const std::optional<GifStructure> gif = GifStructure::read(bytes);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->screen, QSize(30, 20));
    EXPECT_EQ(gif->canvas(), QSize(30, 20));
    ASSERT_EQ(gif->frames.size(), 4);
    EXPECT_EQ(gif->frames[1].rect, QRect(5, 6, 7, 8));
    QList<std::optional<int>> delays;
    for (const GifStructure::Frame& frame : gif->frames)
        delays.append(frame.delay);
    EXPECT_EQ(delays, (QList<std::optional<int>>{0, std::nullopt, 7, 5}));
    EXPECT_EQ(gif->frames[2].disposal, GifStructure::Disposal::clear);
    EXPECT_EQ(gif->frames[2].transparentIndex, 3);
    EXPECT_EQ(gif->frames[3].disposal, GifStructure::Disposal::restorePrevious);
    // A frame with no transparent colour reports -1 rather than an empty optional.
    EXPECT_EQ(gif->frames[0].transparentIndex, -1);
    // blockStart is an offset into the given bytes and lands on the image separator 0x2C.
    EXPECT_EQ(bytes.at(gif->frames[0].blockStart), char(0x2C));
}

TEST(GifStructure, StatedDelaysUnderTwoHundredthsAndMissingOnesPlayATenth)
{
    // A missing delay, or one of 0 or 1 hundredths, plays for 0.1 s. From 2 on, the value is taken
    // as hundredths: 2 gives 0.02 and 150 gives 1.5.
    EXPECT_EQ(GifStructure::seconds(std::nullopt), 0.1);
    EXPECT_EQ(GifStructure::seconds(0), 0.1);
    EXPECT_EQ(GifStructure::seconds(1), 0.1);
    EXPECT_EQ(GifStructure::seconds(2), 0.02);
    EXPECT_EQ(GifStructure::seconds(150), 1.5);
}

TEST(GifStructure, DamageEndsTheReadingQuietly)
{
    const QByteArray whole = TestKit::gif({4, 4}, QList<GifFixtureFrame>(5, {QRect(0, 0, 4, 4), 1, 3}));
    // The cuts are: the 6-byte signature alone, 12 bytes (inside the 7-byte screen descriptor that
    // follows), half the file, and one byte short of the end. Each still reads, and every frame
    // kept ends within the cut.
    for (qsizetype cut : {qsizetype(6), qsizetype(12), whole.size() / 2, whole.size() - 1}) {
        const std::optional<GifStructure> gif = GifStructure::read(whole.left(cut));
        ASSERT_TRUE(gif) << cut;
        EXPECT_LE(gif->frames.size(), 5) << cut;
        for (const GifStructure::Frame& frame : gif->frames)
            EXPECT_LE(frame.blockEnd, cut);
    }
    // Bytes without a GIF signature, and empty bytes, give std::nullopt rather than an empty
    // structure.
    EXPECT_FALSE(GifStructure::read("not a gif"));
    EXPECT_FALSE(GifStructure::read({}));
}

TEST(GifStructure, AScreenOfNoSizeTakesTheFirstFramesExtent)
{
    // With a 0×0 screen, the canvas reaches the first frame's right and bottom edges: 2 + 10 = 12
    // and 3 + 5 = 8. The larger second frame does not widen it.
    const std::optional<GifStructure> gif =
        GifStructure::read(TestKit::gif({0, 0}, {{QRect(2, 3, 10, 5), 1}, {QRect(0, 0, 40, 40), 2}}));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->canvas(), QSize(12, 8));
}

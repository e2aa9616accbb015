/*
 * Tests geometric editing values: crop regions given as fractions of the picture, their conversion
 * to pixel rectangles, the bounds on video trimming, and GIF detection from leading bytes. Crop
 * results go through expectNear with a 1e-9 tolerance because the operations use floating
 * arithmetic, while trim results are compared with EXPECT_DOUBLE_EQ.
 */
#include "Domain/Memes/CropRegion.h"
#include "Domain/Memes/PictureFormat.h"
#include "Domain/Memes/VideoEdit.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {
// Compares each field within tolerance and tags any failure with the case name.
void expectNear(const CropRegion& actual, const CropRegion& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << name;
}
} // namespace

// Worked expectations: clamped widens the 0.05 width to 0.1 and shifts it left to x 0.9 so it
// fits. moved keeps the size but stops at the edge, so (0.8, -0.2) becomes (0.6, 0). A top-left
// drag stops 0.1 short of the right edge. A square aspect is measured in pixels, so 0.4 of 1000
// and 0.8 of 500 are both 400. fitted centres the largest matching box. A zero aspect or an empty
// picture leaves the region as it was.
TEST(CropRegion, Operations)
{
    const CropRegion r{0.2, 0.2, 0.5, 0.5};
    const struct {
        const char* name;
        CropRegion actual, expected;
    } cases[] = {
        {"clamped", CropRegion{0.95, -0.2, 0.05, 1.5}.clamped(), {0.9, 0, 0.1, 1}},
        {"moved", CropRegion{0.5, 0.5, 0.4, 0.4}.moved(0.3, -0.7), {0.6, 0, 0.4, 0.4}},
        {"bottom right, free", r.resized(CropCorner::bottomRight, 0.1, 0.1, std::nullopt, {1000, 500}), {0.2, 0.2, 0.6, 0.6}},
        {"top left stops", r.resized(CropCorner::topLeft, 0.6, 0, std::nullopt, {1000, 500}), {0.6, 0.2, 0.1, 0.5}},
        {"bottom right, square aspect", r.resized(CropCorner::bottomRight, 0.1, -0.3, 1.0, {1000, 500}), {0.2, 0.2, 0.4, 0.8}},
        {"top left, square aspect", r.resized(CropCorner::topLeft, -0.1, 0, 1.0, {1000, 1000}), {0.1, 0.1, 0.6, 0.6}},
        {"zero aspect is free", r.resized(CropCorner::topRight, 0.1, -0.1, 0.0, {1000, 500}), {0.2, 0.1, 0.6, 0.6}},
        {"fitted wide", CropRegion::whole().fitted(1, {1000, 500}), {0.25, 0, 0.5, 1}},
        {"fitted tall", CropRegion::whole().fitted(1, {500, 1000}), {0, 0.25, 1, 0.5}},
        {"fitted zero aspect", r.fitted(0, {1000, 500}), r},
        {"fitted empty picture", r.fitted(1, {0, 0}), r},
    };
    for (const auto& c : cases)
        expectNear(c.actual, c.expected, c.name);
}

// Edges are rounded: on 101 pixels, 0.25 and 0.75 give 25.25 and 75.75, which become 25 and 76, a
// width of 51. On a one-pixel picture, small regions come back as that whole pixel.
TEST(CropRegion, PixelRectRoundsEdges)
{
    EXPECT_EQ(CropRegion::whole().pixelRect({1000, 500}), (PixelRect{0, 0, 1000, 500}));
    EXPECT_EQ((CropRegion{0.25, 0.25, 0.5, 0.5}.pixelRect({101, 101})), (PixelRect{25, 25, 51, 51}));
    EXPECT_EQ((CropRegion{0.5, 0.5, 0.1, 0.1}.pixelRect({1, 1})), (PixelRect{0, 0, 1, 1}));
    EXPECT_EQ((CropRegion{0.9, 0.9, 0.1, 0.1}.pixelRect({1, 1})), (PixelRect{0, 0, 1, 1}));
}

// starting(duration, maximum) spans from 0 to the smaller of the two with the whole crop. A
// negative duration becomes zero, and so does the end.
TEST(VideoEdit, TrimmingBounds)
{
    const VideoEdit fresh = VideoEdit::starting(90, 60);
    EXPECT_EQ(fresh.start, 0);
    EXPECT_EQ(fresh.end, 60);
    EXPECT_EQ(fresh.crop, CropRegion::whole());
    const VideoEdit negative = VideoEdit::starting(-3, 60);
    EXPECT_EQ(negative.duration, 0);
    EXPECT_EQ(negative.end, 0);

    // Expected rules: the kept span is at most maximum and at least 1, and the end stays within
    // duration. With end 80 and maximum 60, setStart(5) gives 20 and setStart(79.5) gives 79. When
    // both limits cannot hold (maximum 0.5), the gap of 1 wins. setEnd(100) with start 10 gives
    // 70, and no end passes duration 10.4.
    const struct {
        double duration, start, end, maximum;
        bool setsStart;
        double time, expected;
    } cases[] = {
        {90, 0, 80, 60, true, 5, 20},
        {90, 0, 80, 60, true, 79.5, 79},
        {90, 0, 80, 60, true, -1, 20},
        {90, 0, 80, 0.5, true, 10, 79},
        {90, 10, 60, 60, false, 100, 70},
        {90, 10, 60, 60, false, 10.5, 11},
        {10.4, 10, 10.4, 60, false, 0, 10.4},
    };
    for (const auto& c : cases) {
        VideoEdit edit{c.start, c.end, CropRegion::whole(), c.duration, c.maximum};
        if (c.setsStart) {
            edit.setStart(c.time);
            EXPECT_DOUBLE_EQ(edit.start, c.expected) << "start " << c.time;
        } else {
            edit.setEnd(c.time);
            EXPECT_DOUBLE_EQ(edit.end, c.expected) << "end " << c.time;
        }
    }
}

// keepsEverything tolerates a trim of 0.04 at either end but not 0.05. A crop at least as large as
// the picture counts as no crop. needsTrimming allows lengths up to 60.5.
TEST(VideoEdit, KeepsEverythingAndPostingLength)
{
    EXPECT_TRUE((VideoEdit{0.04, 59.96, CropRegion::whole(), 60, 60}.keepsEverything()));
    EXPECT_FALSE((VideoEdit{0.05, 59.96, CropRegion::whole(), 60, 60}.keepsEverything()));
    EXPECT_FALSE((VideoEdit{0, 60, {0, 0, 0.9, 1}, 60, 60}.keepsEverything()));
    EXPECT_TRUE((VideoEdit{0, 60, {0, 0, 1.2, 1}, 60, 60}.keepsEverything()));
    EXPECT_FALSE(VideoLength::needsTrimming(60.5));
    EXPECT_TRUE(VideoLength::needsTrimming(60.51));
}

// Only the case-sensitive six-byte signatures GIF87a and GIF89a count; a shorter prefix or a PNG
// header does not.
TEST(PictureFormat, RecognisesGIFSignatures)
{
    EXPECT_TRUE(PictureFormat::isGIF("GIF89a and more"));
    EXPECT_TRUE(PictureFormat::isGIF("GIF87a"));
    EXPECT_FALSE(PictureFormat::isGIF("GIF8"));
    EXPECT_FALSE(PictureFormat::isGIF("gif89a"));
    EXPECT_FALSE(PictureFormat::isGIF(QByteArray::fromHex("89504E470D0A1A0A")));
}

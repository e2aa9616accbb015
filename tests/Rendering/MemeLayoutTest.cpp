/*
 * Checks MemeLayout's geometry against hand-worked numbers. make builds the canvas, picture and
 * optional band rectangles from a style, a picture size and a caption height, and the caption
 * measures, frames and placements are then read off those rectangles. outputSize is tested case by
 * case for each media kind. The equality tests pin down that layouts describing the same
 * rectangles compare and hash alike, while any difference, however small, keeps them apart.
 */
#include "Rendering/MemeLayout.h"

#include <gtest/gtest.h>

using namespace Rendering;
using Domain::MemeLayer;
using Domain::MemeStyle;
using Kind = Domain::PreparedMedia::Kind;

TEST(MemeLayout, StylesWithoutABandUseThePictureAsTheCanvas)
{
    // The 250-pixel caption height is passed but has no effect here: without a band, the picture
    // alone makes up the canvas.
    for (const MemeStyle style : {MemeStyle::freeform, MemeStyle::topAndBottom}) {
        const MemeLayout layout = MemeLayout::make(style, QSizeF(1000, 800), 250);
        EXPECT_EQ(layout.canvasSize, QSizeF(1000, 800));
        EXPECT_EQ(layout.pictureRect, QRectF(0, 0, 1000, 800));
        EXPECT_FALSE(layout.bandRect);
    }
}

TEST(MemeLayout, BandStylesAddAPaddedBandAboveOrBelowThePicture)
{
    // With a zero caption height the band is 120 high, 12% of the 1000-pixel width, so the canvas
    // grows from 800 to 920.
    const MemeLayout bottom = MemeLayout::make(MemeStyle::bottomOnly, QSizeF(1000, 800), 0);
    EXPECT_EQ(bottom.canvasSize, QSizeF(1000, 920));
    EXPECT_EQ(bottom.pictureRect, QRectF(0, 0, 1000, 800));
    EXPECT_EQ(bottom.bandRect, QRectF(0, 800, 1000, 120));

    // The 90-pixel caption plus 20 above and below gives the 130-pixel band (20 is 4% of 500, as
    // the 40-pixel inset in the band frame test is of 1000), and the picture moves down by that
    // much.
    const MemeLayout top = MemeLayout::make(MemeStyle::topOnly, QSizeF(500, 400), 90);
    EXPECT_EQ(top.bandRect, QRectF(0, 0, 500, 130));
    EXPECT_EQ(top.pictureRect, QRectF(0, 130, 500, 400));
    EXPECT_EQ(top.canvasSize, QSizeF(500, 530));
}

TEST(MemeLayout, CaptionMeasuresComeFromThePictureRectangle)
{
    const MemeLayout layout = MemeLayout::make(MemeStyle::topOnly, QSizeF(1000, 1000), 0);
    // For a 1000 × 1000 picture the margin is 3% of 1000 = 30, the caption width is 1000 − 2 × 30
    // = 940, and the maximum caption height is 30% of 1000 = 300; for a 333-pixel-high picture
    // that is 0.3 × 333 = 99.9.
    EXPECT_DOUBLE_EQ(layout.margin(), 30);
    EXPECT_DOUBLE_EQ(layout.captionWidth(), 940);
    EXPECT_DOUBLE_EQ(layout.captionMaxHeight(), 300);
    EXPECT_DOUBLE_EQ(MemeLayout::make(MemeStyle::freeform, QSizeF(500, 333), 0).captionMaxHeight(), 99.9);
    EXPECT_DOUBLE_EQ(MemeLayout::bandTextWidth(1000), 920);

    // The first three numbers are fractions of the picture: x = 0.25 × 1000 = 250, y = 0.5 × 1000
    // below the picture's top, width = 0.4 × 1000 = 400.
    const LayerPlacement placed = layout.placement({0.25, 0.5, 0.4, 1.0});
    EXPECT_EQ(placed.center, QPointF(250, layout.pictureRect.top() + 500));
    EXPECT_DOUBLE_EQ(placed.width, 400);
}

TEST(MemeLayout, FramesOfFixedCaptions)
{
    const MemeLayout plain = MemeLayout::make(MemeStyle::topAndBottom, QSizeF(1000, 800), 0);
    EXPECT_EQ(plain.frame(MemeLayer::Placement::top(), 100), QRectF(30, 30, 940, 100));
    // The bottom frame ends a margin above the picture's bottom edge: 800 − 30 − 100 = 670.
    EXPECT_EQ(plain.frame(MemeLayer::Placement::bottom(), 100), QRectF(30, 670, 940, 100));
    // Band and free placements get no fixed frame, the band one because this layout has no band.
    EXPECT_FALSE(plain.frame(MemeLayer::Placement::band(), 100));
    EXPECT_FALSE(plain.frame(MemeLayer::Placement::free({0.5, 0.5, 0.5, 0}), 100));

    const MemeLayout banded = MemeLayout::make(MemeStyle::bottomOnly, QSizeF(1000, 800), 0);
    // Centred in the band, inset by the band padding from the canvas's left edge.
    EXPECT_EQ(banded.frame(MemeLayer::Placement::band(), 60), QRectF(40, 830, 920, 60));
}

TEST(MemeLayout, OutputSizes)
{
    struct Case {
        Kind kind;
        QSize picture;
        QSize expected;
    };
    // Worked cases: 2000 × 1001 capped at 1280 wide scales by 0.64, giving 640.64, rounded to 641;
    // 1280 × 3000 capped at 1280 high gives 1280 × 1280 / 3000 = 546.13, so 546.
    const Case cases[] = {
        {Kind::still, {400, 300}, {800, 600}},      // small pictures are scaled up
        {Kind::still, {1000, 3000}, {800, 2400}},   // the height limit
        {Kind::still, {2000, 1001}, {1280, 641}},   // stills may be odd
        {Kind::animated, {500, 281}, {480, 270}},
        {Kind::animated, {200, 101}, {320, 162}},   // round(161.6) = 162, even
        {Kind::video, {1080, 1920}, {720, 1280}},
        {Kind::video, {1280, 3000}, {546, 1280}},
        {Kind::video, {641, 361}, {640, 360}},      // never scaled up, rounded down to even
        {Kind::animated, {0, 100}, {800, 800}},
        {Kind::still, {100, -1}, {800, 800}},
        // Extreme shapes keep at least one pixel (two for moving output) on each side.
        {Kind::still, {1, 1000000}, {1, 2400}},
        {Kind::video, {100000, 1}, {720, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemeLayout::outputSize(c.kind, c.picture), c.expected)
            << int(c.kind) << " " << c.picture.width() << "x" << c.picture.height();
}

TEST(MemeLayout, EqualLayoutsHashAlike)
{
    const MemeLayout a = MemeLayout::make(MemeStyle::bottomOnly, QSizeF(1000, 800), 0);
    const MemeLayout b{QSizeF(1000, 920), QRectF(0, 0, 1000, 800), QRectF(0, 800, 1000, 120)};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A layout without a band differs from the same layout with one.
    EXPECT_NE(a, (MemeLayout{a.canvasSize, a.pictureRect, std::nullopt}));

    // A rectangle given from its far corner is the same rectangle.
    const MemeLayout mirrored{b.canvasSize, QRectF(1000, 800, -1000, -800), QRectF(1000, 800, -1000, 120)};
    EXPECT_EQ(mirrored, b);
    EXPECT_EQ(qHash(mirrored), qHash(b));
}

TEST(MemeLayout, LayoutsThatDifferAtAllAreNotEqual)
{
    // Values a hair apart hash apart, so they must not compare equal either.
    const double hair = 1e-9;
    const MemeLayout base{QSizeF(1000, 920), QRectF(0, 0, 1000, 800), QRectF(0, 800, 1000, 120)};
    // Each variant moves exactly one of the three parts by 1e-9, so each part is checked on its
    // own.
    const MemeLayout variants[] = {
        {QSizeF(1000 + hair, 920), base.pictureRect, base.bandRect},
        {base.canvasSize, QRectF(hair, 0, 1000, 800), base.bandRect},
        {base.canvasSize, base.pictureRect, QRectF(0, 800, 1000, 120 + hair)},
    };
    for (const MemeLayout& variant : variants)
        EXPECT_NE(variant, base);
}

/*
 * Tests OverlayTimeline: picking a moving layer's frame by time, the overall duration, the
 * FrameSequence it builds over still and GIF backgrounds, and how slices stack into one frame. It
 * also tests the free functions drawTurned, composeFrame and composeOpaqueFrame. Helpers build
 * numbered layers whose frame i is a solid grey of level i, so indexOf can read the index back
 * from one pixel. withMotion builds a timeline of a transparent still slice plus, for a positive
 * length, a one-frame moving slice lasting that long.
 */
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/Overlay/OverlayTimeline.h"

#include <QColorSpace>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Rendering;
using Layer = OverlayTimeline::MovingLayer;

namespace {

using MediaFixtures::solid;

// A moving layer whose frame i is a solid picture of grey level i, so a frame tells its index.
Layer numbered(const QList<double>& delays, QRectF rect = QRectF(0, 0, 10, 10))
{
    // Frames are 4 × 4 pictures; their size does not matter, only the grey level that encodes the
    // index.
    Layer layer;
    for (qsizetype i = 0; i < delays.size(); ++i)
        layer.frames.append(solid(QSize(4, 4), QColor(int(i), int(i), int(i))));
    layer.delays = delays;
    layer.rect = rect;
    return layer;
}

int indexOf(const QImage& frame)
{
    // Reads the index from the red channel, which holds i for grey level i; this works while a
    // layer has at most 256 frames.
    return qRed(frame.pixel(0, 0));
}

QList<double> repeated(double delay, int count)
{
    // A list of count copies of delay, for example repeated(0.1, 20) is twenty frames lasting 2 s
    // in all.
    return QList<double>(count, delay);
}

OverlayTimeline withMotion(double seconds)
{
    OverlayTimeline timeline{QSizeF(20, 20), {}};
    timeline.slices.append({solid(QSize(20, 20), Qt::transparent)});
    // Only a positive length adds a moving slice, so withMotion(0) is a timeline where nothing
    // moves.
    if (seconds > 0)
        timeline.slices.append({numbered({seconds})});
    return timeline;
}

} // namespace

TEST(OverlayTimeline, MovingLayerLoopsThroughItsFrames)
{
    struct Case {
        QList<double> delays;
        double time;
        int frame;
    };
    // Worked cases: {1, 1, 1} lasts 3 s, so 7.3 wraps to 1.3 and shows frame 1. {0.5, 2} lasts 2.5
    // s, so 2.4 is in frame 1 and 2.6 wraps to 0.1, which is frame 0. All-zero delays and negative
    // times show frame 0.
    const Case cases[] = {
        {{1, 1, 1}, 0, 0},   {{1, 1, 1}, 0.99, 0}, {{1, 1, 1}, 1, 1},    {{1, 1, 1}, 2.5, 2},
        {{1, 1, 1}, 3, 0},   {{1, 1, 1}, 7.3, 1},  {{0.5, 2}, 2.4, 1},   {{0.5, 2}, 2.6, 0},
        {{1}, 5.5, 0},       {{0, 0, 0}, 1, 0},    {{1, 1, 1}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A fresh numbered layer per case, so frame() depends only on the delays and the time.
        EXPECT_EQ(indexOf(numbered(c.delays).frame(c.time)), c.frame);
    }
    // Elapsed times are sums of frame delays; their rounding never shows the frame before a boundary.
    double elapsed = 0;
    for (int i = 0; i < 10; ++i)
        elapsed += 0.1;
    // Ten additions of 0.1 in doubles fall just short of 1.0. The assertion proves the following
    // checks really sit on a rounded boundary.
    ASSERT_NE(elapsed, 1.0);
    // {0.25, 0.25} lasts 0.5 s, so about 1.0 s wraps to the start, frame 0, not to the last frame
    // just before it.
    EXPECT_EQ(indexOf(numbered({0.25, 0.25}).frame(elapsed)), 0);
    // {0.5, 0.5, 0.5} reaches frame 2 at 1.0 s; the rounded sum must still count as having reached
    // it, not show frame 1.
    EXPECT_EQ(indexOf(numbered({0.5, 0.5, 0.5}).frame(elapsed)), 2);
}

TEST(OverlayTimeline, DurationIsTheLongestMovingLayer)
{
    OverlayTimeline timeline{QSizeF(20, 20), {}};
    timeline.slices.append({solid(QSize(20, 20), Qt::transparent)});
    // A timeline with only still slices lasts 0 s and reports no moving slice.
    EXPECT_EQ(timeline.duration(), 0);
    EXPECT_FALSE(timeline.hasMovingSlice());
    timeline.slices.append({numbered({0.25, 0.25})});
    timeline.slices.append({numbered(repeated(0.1, 20))});
    // The longer layer wins: 20 × 0.1 = 2 s against 0.25 + 0.25 = 0.5 s. NEAR allows for the
    // rounding of summed delays.
    EXPECT_NEAR(timeline.duration(), 2, 1e-9);
    EXPECT_TRUE(timeline.hasMovingSlice());
}

TEST(OverlayTimeline, StillBackgroundPlaysAtFifteenFramesPerSecondForAtMostSixSeconds)
{
    struct Case {
        double motion;
        int frames;
    };
    // Frames run at 15 per second over the motion, capped at 6 s: 2 s → 30, 2.5 s → 37.5 rounded
    // up to 38, 10 s → 6 × 15 = 90. Motion of 0.5 s or 1 s still gives 15 frames, a full second.
    for (const Case& c : {Case{0.5, 15}, Case{1, 15}, Case{2, 30}, Case{2.5, 38}, Case{10, 90}}) {
        SCOPED_TRACE(c.motion);
        const FrameSequence sequence = withMotion(c.motion).stillFrames();
        ASSERT_EQ(sequence.size(), c.frames);
        ASSERT_EQ(sequence.delays.size(), c.frames);
        ASSERT_EQ(sequence.overlayTimes.size(), c.frames);
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_DOUBLE_EQ(sequence.delays[i], 1.0 / 15);
            // Overlay times step by 1/15 s from 0, so frame i shows the overlay as it is i/15 s
            // in.
            EXPECT_DOUBLE_EQ(sequence.overlayTimes[i], i / 15.0);
            // The background is the one picture throughout.
            EXPECT_EQ(sequence.backgrounds[i], 0);
        }
    }
}

TEST(OverlayTimeline, HalfSecondStickerPlaysTwiceOverAStillBackground)
{
    // Five frames of 0.1 s make a 0.5 s sticker.
    const Layer sticker = numbered(repeated(0.1, 5));
    // The only slice is the moving sticker, so the still background's 15 frames cover 1 s of
    // motion.
    OverlayTimeline timeline{QSizeF(20, 20), {{sticker}}};
    const FrameSequence sequence = timeline.stillFrames();
    ASSERT_EQ(sequence.size(), 15);
    int starts = 0;
    for (int i = 0; i < sequence.size(); ++i)
        if (indexOf(sticker.frame(sequence.overlayTimes[i])) == 0 && (i == 0 || indexOf(sticker.frame(sequence.overlayTimes[i - 1])) != 0))
            ++starts;
    EXPECT_EQ(starts, 2);
}

TEST(OverlayTimeline, GifBackgroundRepeatsUntilItCoversTheMotion)
{
    struct Case {
        const char* name;
        int gifFrames;
        double gifDelay;
        double motion; // 0: nothing moves
        int loops;
    };
    // The GIF repeats until its loops cover the motion, capped at 6 s. A 2 s GIF needs 3 loops for
    // 5 s, 6 s and capped 10 s; a 3 s GIF needs 1 loop for 1 s. No motion and zero delays each
    // give a single loop.
    const Case cases[] = {
        {"2 s under 5 s", 20, 0.1, 5, 3},
        {"2 s under 6 s", 20, 0.1, 6, 3},
        {"2 s under 10 s (capped at 6)", 20, 0.1, 10, 3},
        {"3 s under 1 s", 30, 0.1, 1, 1},
        {"nothing moves", 20, 0.1, 0, 1},
        {"zero delays", 3, 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> delays = repeated(c.gifDelay, c.gifFrames);
        const FrameSequence sequence = withMotion(c.motion).loopedFrames(delays);
        ASSERT_EQ(sequence.size(), c.gifFrames * c.loops);
        double elapsed = 0;
        for (int i = 0; i < sequence.size(); ++i) {
            // Background indices cycle through the GIF's frames loop after loop, for example frame
            // 23 of a 20-frame GIF shows GIF frame 3.
            EXPECT_EQ(sequence.backgrounds[i], i % c.gifFrames);
            EXPECT_DOUBLE_EQ(sequence.delays[i], c.gifDelay);
            // Without motion one overlay, the one at 0, serves every frame.
            EXPECT_NEAR(sequence.overlayTimes[i], c.motion > 0 ? elapsed : 0, 1e-9);
            elapsed += c.gifDelay;
        }
    }
}

TEST(OverlayTimeline, SingleStillSliceIsItsOwnFrame)
{
    const QImage still = solid(QSize(20, 10), QColor(255, 0, 0, 128));
    // A timeline of one still slice, with no moving layer.
    const OverlayTimeline timeline{QSizeF(20, 10), {{still}}};
    for (double time : {0.0, 3.5}) {
        const std::optional<QImage> frame = timeline.frame(time);
        ASSERT_TRUE(frame);
        // Equal cache keys mean frame() hands back the slice's own picture data at any time,
        // without composing a new picture.
        EXPECT_EQ(frame->cacheKey(), still.cacheKey());
    }
}

TEST(OverlayTimeline, FrameStacksSlicesBottomFirst)
{
    // Bottom: a blue still; middle: a sticker over the left half, red at first and green after 1 s; top: a white
    // bar over the top rows.
    QImage bottom = solid(QSize(40, 20), Qt::transparent);
    QPainter(&bottom).fillRect(QRect(0, 0, 40, 20), Qt::blue);
    Layer sticker;
    sticker.frames = {solid(QSize(4, 4), Qt::red), solid(QSize(4, 4), Qt::green)};
    sticker.delays = {1, 1};
    sticker.rect = QRectF(0, 0, 20, 20);
    QImage top = solid(QSize(40, 20), Qt::transparent);
    QPainter(&top).fillRect(QRect(0, 0, 40, 5), Qt::white);
    // Slices are listed bottom first, so the white bar covers the sticker, which covers the blue
    // still.
    const OverlayTimeline timeline{QSizeF(40, 20), {{bottom}, {sticker}, {top}}};

    struct Case {
        double time;
        QPoint point;
        QColor color;
    };
    // (10, 12) lies in the sticker's left half below the bar: red before 1 s, green after. (30,
    // 12) lies outside the sticker and shows blue. (10, 2) lies under the bar and shows white.
    for (const Case& c : {Case{0.5, {10, 12}, Qt::red}, Case{1.5, {10, 12}, Qt::green}, Case{0.5, {30, 12}, Qt::blue},
                          Case{0.5, {10, 2}, Qt::white}}) {
        SCOPED_TRACE(c.time);
        const std::optional<QImage> frame = timeline.frame(c.time);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), QSize(40, 20));
        EXPECT_EQ(frame->pixelColor(c.point).rgba(), c.color.rgba());
    }
}

TEST(OverlayTimeline, TurnedLayerIsDrawnClockwiseAboutItsCentre)
{
    // A wide bar, red at its left end, turned a quarter clockwise: it stands upright with the red end on top.
    QImage bar = solid(QSize(40, 10), Qt::blue);
    QPainter(&bar).fillRect(QRect(0, 0, 10, 10), Qt::red);
    QImage canvas = solid(QSize(60, 60), Qt::transparent);
    QPainter painter(&canvas);
    // The angle is in radians; π/2 turns the bar about its centre (30, 30) into an upright 10 × 40
    // bar spanning x 25–35 and y 10–50.
    drawTurned(painter, bar, QRectF(10, 25, 40, 10), std::numbers::pi / 2);
    painter.end();
    // The red left end lands at the top, around y 10–20, so turning by a positive angle is
    // clockwise on screen.
    EXPECT_EQ(canvas.pixelColor(30, 15).rgba(), QColor(Qt::red).rgba());
    EXPECT_EQ(canvas.pixelColor(30, 45).rgba(), QColor(Qt::blue).rgba());
    // (15, 30) was inside the bar before the turn and is empty after it, so the unturned bar was
    // not drawn as well.
    EXPECT_EQ(qAlpha(canvas.pixel(15, 30)), 0);
}

TEST(OverlayTimeline, ComposedFrameHasAnOpaqueWhiteBandOnlyWithABand)
{
    const QImage background = solid(QSize(10, 5), Qt::darkGreen);
    const QImage overlay = solid(QSize(100, 70), Qt::transparent);

    // topOnly with a band text height of 0 still gives a band, here 12 pixels tall above the 100 ×
    // 50 picture.
    const MemeLayout banded = MemeLayout::make(Domain::MemeStyle::topOnly, QSizeF(100, 50), 0);
    ASSERT_TRUE(banded.bandRect);
    const std::optional<QImage> withBand = composeFrame(background, banded, overlay);
    ASSERT_TRUE(withBand);
    // The canvas is the picture plus the band: 50 + 12 = 62 rows.
    EXPECT_EQ(withBand->size(), QSize(100, 62));
    // Band pixels are opaque white even though the overlay is fully transparent.
    EXPECT_EQ(withBand->pixelColor(50, 5).rgba(), QColor(Qt::white).rgba());
    // The picture sits below the band; the 10 × 5 background is stretched to fill it.
    EXPECT_EQ(withBand->pixelColor(50, 40).rgba(), QColor(Qt::darkGreen).rgba());

    const MemeLayout plain = MemeLayout::make(Domain::MemeStyle::topAndBottom, QSizeF(100, 50), 0);
    const std::optional<QImage> without = composeFrame(background, plain, overlay);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->size(), QSize(100, 50));
    // The background is stretched over the whole canvas.
    for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49)})
        EXPECT_EQ(without->pixelColor(corner).rgba(), QColor(Qt::darkGreen).rgba());
}

TEST(OverlayTimeline, OpaqueFrameIsTheComposedFrameMadeOpaque)
{
    // A background in colour steps, stretched; one with a see-through corner; an overlay with soft edges.
    QImage opaque(10, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            opaque.setPixel(x, y, qRgb(x * 25, y * 50, 90));
    // A copy of the stepped background with one pixel made mostly see-through, at alpha 40.
    QImage seeThrough = opaque;
    seeThrough.setPixel(0, 0, qRgba(20, 10, 0, 40));
    QImage overlay = solid(QSize(100, 70), Qt::transparent);
    {
        QPainter painter(&overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.setPen(QPen(Qt::black, 3));
        // Antialiasing, a fractional ellipse and a translucent fill give the overlay partly
        // transparent pixels, so blending is part of the comparison.
        painter.drawEllipse(QRectF(10.5, 4.25, 60, 30));
        painter.fillRect(QRect(50, 30, 40, 20), QColor(255, 0, 0, 90));
    }
    const MemeLayout banded = MemeLayout::make(Domain::MemeStyle::topOnly, QSizeF(100, 50), 0);
    const MemeLayout plain = MemeLayout::make(Domain::MemeStyle::topAndBottom, QSizeF(100, 50), 0);
    const MemeLayout fractional = MemeLayout::make(Domain::MemeStyle::topAndBottom, QSizeF(100.5, 50.25), 0);
    struct Case {
        const char* name;
        QImage background;
        const MemeLayout& layout;
        bool drawn;
    };
    // composeOpaqueFrame gives a frame with a band, or without one over a fully opaque background.
    // It gives none for a see-through background without a band, or when the picture's 100.5 ×
    // 50.25 size puts its edge through a pixel.
    const Case cases[] = {
        {"band under an opaque background", opaque, banded, true},
        {"band under a see-through background", seeThrough, banded, true},
        {"opaque background over the whole canvas", opaque, plain, true},
        {"see-through background without a band", seeThrough, plain, false},
        {"picture edge through a pixel", opaque, fractional, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> frame = composeOpaqueFrame(c.background, c.layout, overlay);
        ASSERT_EQ(frame.has_value(), c.drawn);
        if (!frame)
            continue;
        const std::optional<QImage> composed = composeFrame(c.background, c.layout, overlay);
        ASSERT_TRUE(composed);
        EXPECT_EQ(frame->format(), QImage::Format_RGB32);
        // When drawn, the opaque frame must match composeFrame's result converted to RGB32 pixel
        // for pixel, and must also keep its colour space and resolution.
        EXPECT_EQ(*frame, composed->convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(frame->colorSpace(), composed->colorSpace());
        EXPECT_EQ(frame->dotsPerMeterX(), composed->dotsPerMeterX());
    }
}

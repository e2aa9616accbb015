/*
 * Exercises the pure layout helpers behind the caption preview. `pictureSize` fits the template's
 * pixel ratio into the offered space, capped at 280 points high, and falls back to a square
 * without a usable ratio. `lines` places each text layer through an injected measure, which the
 * `PreviewLines` fixture fakes and records. `droppedCenter` and `movedCenter` turn drags and moves
 * into a centre given as a fraction of the picture height, and `rendererMeasure` is checked
 * against `CaptionRenderer` at two densities.
 */
#include "Parlor/Preview/PreviewGeometry.h"
#include "Rendering/Captions/CaptionRenderer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

using namespace Parlor;
using Domain::MemeLayer;
using Domain::PixelSize;

// An infinite offered height means no height limit besides the 280-point cap.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PreviewPictureSize, FitsTheTemplateRatioAtMost280High)
{
    // Worked cases: 1000 × 500 at width 400 gives 400 × 200. 500 × 1000 would need 800 high, so
    // the cap makes it 280 high and 140 wide. 4 × 0 treats the height as 1, a ratio of 4, so 200 ×
    // 50.
    const struct {
        std::optional<PixelSize> pixels;
        QSizeF offered;
        QSizeF expected;
    } cases[] = {
        {PixelSize{1000, 500}, {400, 280}, {400, 200}},
        {PixelSize{1000, 500}, {400, infinity}, {400, 200}},
        // Tall pictures are held to 280 points.
        {PixelSize{500, 1000}, {400, infinity}, {140, 280}},
        // No pixel size: a square, the smaller of the width and the height, at most 280.
        {std::nullopt, {400, 300}, {280, 280}},
        {std::nullopt, {200, infinity}, {200, 200}},
        {std::nullopt, {400, 150}, {150, 150}},
        // A pixel width of 0 has no ratio: square instead of a NaN height.
        {PixelSize{0, 500}, {300, infinity}, {280, 280}},
        {PixelSize{-4, 500}, {200, infinity}, {200, 200}},
        // A height of 0 counts as 1.
        {PixelSize{4, 0}, {200, infinity}, {200, 50}},
        // No room.
        {PixelSize{1000, 500}, {0, 280}, {0, 0}},
        {std::nullopt, {-20, nan}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offered.width() << "x" << c.offered.height());
        const QSizeF size = PreviewGeometry::pictureSize(c.pixels, c.offered);
        EXPECT_DOUBLE_EQ(size.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(size.height(), c.expected.height());
    }
}

// Records the arguments one call to the fake measure received, so tests can check what the
// geometry asked for.
struct MeasureCall {
    QString text;
    double width;
    std::optional<double> maxHeight;
    double pictureWidth;
};

// Builds a text layer with a fresh id and the classic style; the last field is left empty.
MemeLayer textLayer(const QString& text, MemeLayer::Placement placement)
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(text, Domain::TextStyle::classic()), placement,
                     std::nullopt};
}

class PreviewLines : public testing::Test {
protected:
    // Returns a measure that appends its arguments to `calls` and reports a fixed height, so line
    // positions follow from that height alone.
    PreviewGeometry::Measure measureOf(double height)
    {
        return [this, height](const QString& text, const Domain::TextStyle&, double width,
                              std::optional<double> maxHeight, double pictureWidth) {
            calls.append({text, width, maxHeight, pictureWidth});
            return height;
        };
    }

    QList<MeasureCall> calls;
};

TEST_F(PreviewLines, PlacesTopBottomFreeAndBandLinesWithTheRenderersLayout)
{
    const QList<MemeLayer> layers{
        textLayer("TOP", MemeLayer::Placement::top()),
        // Not a caption: skipped, and not counted as a line.
        MemeLayer{QUuid::createUuid(), MemeLayer::Content::image("cat.png"), MemeLayer::Placement::top(), std::nullopt},
        textLayer("BOTTOM", MemeLayer::Placement::bottom()),
        textLayer("FREE", MemeLayer::Placement::free({0.5, 0.25, 0.8, 0})),
        textLayer("BAND", MemeLayer::Placement::band()),
    };
    const QList<PreviewLine> lines = PreviewGeometry::lines(layers, {}, QSizeF(400, 200), measureOf(40));

    // The image layer yields no line, so the four text layers give four lines. Each line's `index`
    // counts captions only: `BOTTOM` is index 1 even though it is the third layer.
    ASSERT_EQ(lines.size(), 4);
    // Margin: 3 % of 400 = 12; caption width 376; height limit 0.3 × 200 = 60.
    EXPECT_EQ(lines[0].index, 0);
    // The top line's centre sits at the 12-point margin plus half its 40-point height: 12 + 20 =
    // 32.
    EXPECT_EQ(lines[0].center, QPointF(200, 32));
    EXPECT_DOUBLE_EQ(lines[0].width, 376);
    EXPECT_EQ(lines[0].maxHeight, 60);
    EXPECT_EQ(lines[1].index, 1);
    // The bottom line mirrors the top: 200 − 12 − 20 = 168.
    EXPECT_EQ(lines[1].center, QPointF(200, 200 - 12 - 20));
    // The free placement puts the centre at 0.5 × 400 and 0.25 × 200 with a width of 0.8 × 400 =
    // 320, and gives it no height limit.
    EXPECT_EQ(lines[2].center, QPointF(200, 50));
    EXPECT_DOUBLE_EQ(lines[2].width, 320);
    EXPECT_EQ(lines[2].maxHeight, std::nullopt);
    // No band in the preview: at the origin, no width.
    EXPECT_EQ(lines[3].center, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(lines[3].width, 0);

    // The band layer is still measured even though its line is placed at the origin, so there are
    // four calls, one per text layer.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_DOUBLE_EQ(calls[0].width, 376);
    EXPECT_EQ(calls[0].maxHeight, 60);
    // The measure also receives the full picture width, 400, next to the narrower caption width.
    EXPECT_DOUBLE_EQ(calls[0].pictureWidth, 400);
    EXPECT_DOUBLE_EQ(calls[2].width, 320);
    EXPECT_EQ(calls[2].maxHeight, std::nullopt);
}

TEST_F(PreviewLines, BlankCaptionsShowTheirPlaceholderFaded)
{
    const QList<MemeLayer> layers{
        textLayer("   ", MemeLayer::Placement::top()),
        textLayer("", MemeLayer::Placement::bottom()),
        textLayer(" hi ", MemeLayer::Placement::free({0.5, 0.5, 0.9, 0})),
    };
    // Only the first line has a placeholder.
    const QList<PreviewLine> lines = PreviewGeometry::lines(layers, {"TOP TEXT"}, QSizeF(300, 300), measureOf(0));

    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].shownText, "TOP TEXT");
    EXPECT_DOUBLE_EQ(lines[0].opacity, PreviewGeometry::placeholderOpacity);
    // Neither text nor placeholder: a space, still 24 points high to be tapped and dragged.
    EXPECT_EQ(lines[1].shownText, " ");
    EXPECT_DOUBLE_EQ(lines[1].opacity, PreviewGeometry::placeholderOpacity);
    // The measured height was 0, yet the frame is 24 points, which keeps a blank line large enough
    // to tap.
    EXPECT_DOUBLE_EQ(lines[1].frameHeight(), 24);
    // Typed text is drawn as typed, untrimmed.
    EXPECT_EQ(lines[2].shownText, " hi ");
    EXPECT_DOUBLE_EQ(lines[2].opacity, 1);
}

TEST_F(PreviewLines, NoLayersNoLines)
{
    EXPECT_TRUE(PreviewGeometry::lines({}, {"TOP TEXT"}, QSizeF(300, 300), measureOf(10)).isEmpty());
    // With no layers, the measure is never called.
    EXPECT_TRUE(calls.isEmpty());
}

TEST(PreviewDrop, ReportsTheNewCentreAsAFractionOfThePictureHeight)
{
    // Centre = (centerY + translation) / height, so (100 + 30) / 200 = 0.65. A zero height divides
    // by 1, giving (10 + 5) / 1 = 15. Results outside 0…1 are returned as they are.
    const struct {
        double centerY;
        double translation;
        double height;
        double expected;
    } cases[] = {
        {100, 30, 200, 0.65},
        {100, -150, 200, -0.25},
        {100, 0, 200, 0.5},
        // A picture of no height divides by 1.
        {10, 5, 0, 15},
    };
    for (const auto& c : cases) {
        const auto center = PreviewGeometry::droppedCenter(c.centerY, c.translation, c.height);
        ASSERT_TRUE(center);
        EXPECT_DOUBLE_EQ(*center, c.expected);
    }
    // A NaN translation or an infinite start yields no centre instead of a non-finite one.
    EXPECT_EQ(PreviewGeometry::droppedCenter(100, nan, 200), std::nullopt);
    EXPECT_EQ(PreviewGeometry::droppedCenter(infinity, 0, 200), std::nullopt);
}

TEST(PreviewMove, MovesByATenthOfThePictureHeight)
{
    using PreviewGeometry::Move;
    // A move shifts by 0.1 × height before dividing: (20 − 20) / 200 = 0, (190 + 20) / 200 = 1.05
    // with no clamping, and (100 + 20) / 200 = 0.6.
    EXPECT_DOUBLE_EQ(*PreviewGeometry::movedCenter(20, 200, Move::up), 0.0);
    EXPECT_DOUBLE_EQ(*PreviewGeometry::movedCenter(190, 200, Move::down), 1.05);
    EXPECT_DOUBLE_EQ(*PreviewGeometry::movedCenter(100, 200, Move::down), 0.6);
    // No picture yet: a finite answer, never NaN.
    EXPECT_DOUBLE_EQ(*PreviewGeometry::movedCenter(0, 0, Move::up), 0.0);
    EXPECT_EQ(PreviewGeometry::movedCenter(nan, 200, Move::up), std::nullopt);
}

TEST(PreviewMeasure, UsesTheRenderersCaptionHeightInPoints)
{
    const Domain::TextStyle style = Domain::TextStyle::classic();
    // The argument is the display density, used to measure in pixels; the measured height is
    // reported back in points.
    const auto atOne = PreviewGeometry::rendererMeasure(1);
    const auto atTwo = PreviewGeometry::rendererMeasure(2);
    // A caption made only of a space measures 0.
    EXPECT_DOUBLE_EQ(atOne(" ", style, 300, 90, 300), 0);
    const double oneX = atOne("WHEN THE CODE COMPILES", style, 300, 90, 300);
    const double twoX = atTwo("WHEN THE CODE COMPILES", style, 300, 90, 300);
    EXPECT_GT(oneX, 0);
    EXPECT_LE(oneX, 90);
    // Measured in pixels at the display's density, reported in points.
    const auto pixels = Rendering::CaptionRenderer::render("WHEN THE CODE COMPILES", style, 600, 180, 600);
    EXPECT_DOUBLE_EQ(twoX, pixels.size.height() / 2);
    // Both densities agree within 2 points, so preview layout hardly depends on the screen.
    EXPECT_NEAR(twoX, oneX, 2.0);
}

} // namespace

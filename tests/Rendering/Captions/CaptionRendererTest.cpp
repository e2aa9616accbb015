/*
 * Checks CaptionRenderer::render, which lays text out in a given width, optionally under a height
 * limit. It returns a CaptionImage holding the picture, its size and the point size used. The
 * starting point size is the last argument × 0.1125, never below 1, and it shrinks by a factor of
 * 0.92 when the text does not fit. The tests probe pixels for transparency, white fill inside a
 * dark outline, inset and alignment, and emoji colours, and compare upper-cased output.
 */
#include "Rendering/Captions/CaptionRenderer.h"

#include "Domain/Memes/TextStyle.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

using namespace Rendering;
using Domain::TextStyle;

namespace {

// No outline, no caps and a black fill, so only the glyphs have visible alpha and inkColumns
// measures the text alone.
TextStyle plainStyle(Domain::CaptionAlignment alignment)
{
    TextStyle style = TextStyle::classic();
    style.outline = std::nullopt;
    style.allCaps = false;
    style.fill = Domain::RGBAColor::black();
    style.alignment = alignment;
    return style;
}

// Left- and rightmost columns with visible pixels in rows [top, bottom).
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom)
{
    // Starts with left past the last column and right at -1, so rows with no ink return that
    // inverted pair.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

TEST(CaptionRenderer, BlankTextOrNoRoomGivesNoPicture)
{
    struct Case {
        QString text;
        double width;
    };
    // Empty or whitespace-only text, including a line separator, gives no picture, as do widths of
    // 1, 0.5 and NaN. The point size is still the starting size.
    for (const Case& c : {Case{QString(), 800}, Case{QStringLiteral("  \n\t \u2028"), 800},
                          Case{QStringLiteral("HELLO"), 1}, Case{QStringLiteral("HELLO"), 0.5},
                          Case{QStringLiteral("HELLO"), std::nan("")}}) {
        const CaptionImage caption = CaptionRenderer::render(c.text, TextStyle::classic(), c.width, 300.0, 800);
        EXPECT_FALSE(caption.image);
        EXPECT_EQ(caption.size.height(), 0);
        EXPECT_DOUBLE_EQ(caption.pointSize, 90); // 800 × 0.1125
    }
    // The starting size never drops below 1.
    EXPECT_DOUBLE_EQ(CaptionRenderer::render(QStringLiteral(" "), TextStyle::classic(), 800, {}, 4).pointSize, 1);
}

TEST(CaptionRenderer, ClassicCaptionIsWhiteWithADarkRingOnTransparency)
{
    // A limit of 240 gives the single line enough room, so the caption keeps the starting 90
    // points and the full 800 width.
    const CaptionImage caption = CaptionRenderer::render(QStringLiteral("hello"), TextStyle::classic(), 800, 240.0, 800);
    ASSERT_TRUE(caption.image);
    const QImage& image = *caption.image;
    EXPECT_EQ(caption.size.width(), 800);
    EXPECT_EQ(image.size(), QSize(800, int(caption.size.height())));
    EXPECT_DOUBLE_EQ(caption.pointSize, 90); // one line fits at the starting size
    for (const QPoint corner : {QPoint(0, 0), QPoint(799, 0), QPoint(0, image.height() - 1),
                                QPoint(799, image.height() - 1)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);

    // Along the middle row: every glyph is entered through dark outline pixels before its white interior.
    const int y = image.height() / 2;
    // Counts white runs along the middle row. Each run must follow dark pixels seen since the
    // previous run, which shows the outline encloses every glyph crossed.
    int whiteRuns = 0;
    bool inWhite = false, sawDarkBefore = false;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        const bool opaque = qAlpha(p) > 240;
        const bool white = opaque && qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
        const bool dark = opaque && qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
        if (dark)
            sawDarkBefore = true;
        if (white && !inWhite) {
            EXPECT_TRUE(sawDarkBefore) << "white at " << x << " without an outline before it";
            ++whiteRuns;
            sawDarkBefore = false;
        }
        inWhite = white;
    }
    EXPECT_GE(whiteRuns, 5); // H, E, L, L, O (an H crossed at mid-height has a bar, so at least five)
}

TEST(CaptionRenderer, AllCapsDrawsTheUpperCasedText)
{
    TextStyle lower = TextStyle::classic();
    // lower keeps the classic caps setting and gets "straße"; upper turns caps off and gets
    // "STRASSE". Identical pictures show that the classic style draws the upper-cased text, with ß
    // becoming SS.
    TextStyle upper = lower;
    upper.allCaps = false;
    const CaptionImage a = CaptionRenderer::render(QStringLiteral("straße"), lower, 600, {}, 600);
    const CaptionImage b = CaptionRenderer::render(QStringLiteral("STRASSE"), upper, 600, {}, 600);
    ASSERT_TRUE(a.image && b.image);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.pointSize, b.pointSize);
    EXPECT_EQ(*a.image, *b.image);
}

TEST(CaptionRenderer, AnUnbreakableWordShrinksToTheLastSizeAndStillDraws)
{
    // Sixty W's cannot break, so shrinking ends after 17 steps at 90 × 0.92^17 ≈ 21.8 points. The
    // word still draws, wrapped over several lines.
    const CaptionImage caption =
        CaptionRenderer::render(QString(60, u'W'), TextStyle::classic(), 200, std::nullopt, 800);
    EXPECT_NEAR(caption.pointSize, 90 * std::pow(0.92, 17), 1e-9);
    ASSERT_TRUE(caption.image);
    EXPECT_GT(caption.size.height(), caption.pointSize); // wrapped over several lines
}

TEST(CaptionRenderer, HeightLimitShrinksAndIsExceededWhenNothingFits)
{
    const QString text = QStringLiteral("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN");
    // Without a height limit only the longest word must fit the width. So the ten words stay at 90
    // points, over lines taller than 150 in total.
    const CaptionImage free = CaptionRenderer::render(text, TextStyle::classic(), 800, std::nullopt, 800);
    const CaptionImage limited = CaptionRenderer::render(text, TextStyle::classic(), 800, 150.0, 800);
    EXPECT_DOUBLE_EQ(free.pointSize, 90); // without a limit only the longest word counts
    EXPECT_GT(free.size.height(), 150);
    EXPECT_LT(limited.pointSize, 90);
    EXPECT_LE(limited.size.height(), 150);

    // A 5-pixel limit cannot be met. The renderer ends at the smallest size, about 21.8 points,
    // and returns a picture taller than the limit.
    const CaptionImage hopeless = CaptionRenderer::render(text, TextStyle::classic(), 800, 5.0, 800);
    EXPECT_NEAR(hopeless.pointSize, 90 * std::pow(0.92, 17), 1e-9);
    EXPECT_GT(hopeless.size.height(), 5);
    EXPECT_TRUE(hopeless.image);
}

TEST(CaptionRenderer, AnOutlineWidensTheInsetToSixPercent)
{
    TextStyle outlined = TextStyle::classic();
    TextStyle bare = outlined;
    bare.outline = std::nullopt;
    // Both render at 90 points. The inset is 4 % of the point size without an outline and 6 % with
    // one, so the heights differ by 2 × 0.02 × 90 = 3.6 pixels, within 1.
    const CaptionImage a = CaptionRenderer::render(QStringLiteral("HI"), outlined, 800, {}, 800);
    const CaptionImage b = CaptionRenderer::render(QStringLiteral("HI"), bare, 800, {}, 800);
    ASSERT_DOUBLE_EQ(a.pointSize, b.pointSize);
    // Same text height; the insets differ by 2 × (6 % − 4 %) of 90.
    EXPECT_NEAR(a.size.height() - b.size.height(), 2 * 0.02 * 90, 1.0);

    // Where room is tight the outlined caption fits at a size no larger than the bare one.
    const QString tight = QStringLiteral("INCOMPREHENSIBILITIES");
    EXPECT_LE(CaptionRenderer::render(tight, outlined, 500, {}, 800).pointSize,
              CaptionRenderer::render(tight, bare, 500, {}, 800).pointSize);
}

TEST(CaptionRenderer, AlignmentPlacesLinesInsideTheInsetRectangle)
{
    // Only the top half is measured, where the short first line "A" sits, so its position shows
    // the alignment against the 800-pixel width.
    const QString text = QStringLiteral("A\nA MUCH LONGER LINE");
    for (const auto alignment : {Domain::CaptionAlignment::leading, Domain::CaptionAlignment::trailing,
                                 Domain::CaptionAlignment::center}) {
        const CaptionImage caption = CaptionRenderer::render(text, plainStyle(alignment), 800, {}, 800);
        ASSERT_TRUE(caption.image);
        const auto [left, right] = inkColumns(*caption.image, 0, caption.image->height() / 2);
        // The inset is 4 % because plainStyle has no outline. The extra 10 % of the point size is
        // slack around the glyph edges.
        const double inset = caption.pointSize * 0.04;
        switch (alignment) {
        case Domain::CaptionAlignment::leading:
            EXPECT_LT(left, inset + 0.1 * caption.pointSize);
            EXPECT_LT(right, 400);
            break;
        case Domain::CaptionAlignment::trailing:
            EXPECT_GT(right, 800 - inset - 0.1 * caption.pointSize);
            EXPECT_GT(left, 400);
            break;
        case Domain::CaptionAlignment::center:
            EXPECT_NEAR((left + right) / 2.0, 400, 0.05 * caption.pointSize);
            break;
        }
    }
}

TEST(CaptionRenderer, EmojiKeepTheirColours)
{
    const CaptionImage caption =
        CaptionRenderer::render(QStringLiteral("LOL \U0001F600"), TextStyle::classic(), 800, {}, 800);
    ASSERT_TRUE(caption.image);
    int yellow = 0;
    for (int y = 0; y < caption.image->height(); ++y)
        for (int x = 0; x < caption.image->width(); ++x) {
            const QColor c = QColor::fromRgba(caption.image->pixel(x, y));
            // Counts yellowish pixels: high red and green, low blue. Neither the white fill nor
            // the dark outline qualifies, so over 200 of them must come from the coloured emoji.
            if (c.alpha() > 200 && c.red() > 200 && c.green() > 140 && c.blue() < 90)
                ++yellow;
        }
    EXPECT_GT(yellow, 200);
}

/*
 * Tests DrawingContext::makeBitmap, which turns a double size into a blank 72-dpi premultiplied
 * ARGB image, or gives none when no bitmap can hold that size.
 */
#include "Rendering/Drawing/DrawingContext.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Rendering;

TEST(DrawingContext, BitmapsAreRoundedUpTransparentAndAtLeastOnePixel)
{
    struct Case {
        double width, height;
        QSize expected;
    };
    // Sizes round up and clamp to at least 1: 0.2×0 gives 1×1, 100.01×50 gives 101×50 and −5×3
    // gives 1×3. Pixel (0,0) is fully transparent zero.
    for (const Case& c : {Case{0.2, 0, {1, 1}}, Case{100.01, 50, {101, 50}}, Case{-5, 3, {1, 3}}}) {
        const std::optional<QImage> bitmap = DrawingContext::makeBitmap(c.width, c.height);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->size(), c.expected);
        EXPECT_EQ(bitmap->pixel(0, 0), 0u);
        EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(bitmap->logicalDpiX(), 72);
    }
}

TEST(DrawingContext, SizesNoBitmapCanHaveGiveNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinity, 1e300 and one past maxDimension each give no image.
    for (const auto& [w, h] : {std::pair{nan, 10.0}, std::pair{10.0, inf}, std::pair{1e300, 1.0},
                               std::pair{DrawingContext::maxDimension + 1, 1.0}})
        EXPECT_FALSE(DrawingContext::makeBitmap(w, h)) << w << "x" << h;
}

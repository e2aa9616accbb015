/*
 * Tests EffectFilter::apply on generated pictures, one MemeEffect at a time. No effect returns the
 * same image data, and a null picture stays null. Every effect keeps the size and alpha while
 * changing the pixels. Each named effect then gets a property check: inverting twice round-trips,
 * noir is grey, pixel blocks are anchored at the bottom-left, vintage warms the picture and
 * darkens the corners, and deep fried posterizes.
 */
#include "Rendering/Effects/EffectFilter.h"

#include <QColor>
#include <QSet>
#include <gtest/gtest.h>

using namespace Rendering;
using Domain::MemeEffect;

namespace {

// A colourful picture whose neighbouring pixels differ.
QImage testPicture(int width, int height)
{
    // Fully opaque, with channels built from x and y so that neighbouring pixels differ.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * 2 + y * 11) % 256, (x * y) % 256));
    return image;
}

int luma(QRgb p)
{
    // Integer Rec. 709 luma: the weights 0.2126, 0.7152 and 0.0722 scaled by 10000.
    return (qRed(p) * 2126 + qGreen(p) * 7152 + qBlue(p) * 722) / 10000;
}

} // namespace

TEST(EffectFilter, NoEffectOrNoPictureGivesTheSamePicture)
{
    const QImage picture = testPicture(40, 30);
    // The same cacheKey means the very same image data is returned.
    EXPECT_EQ(EffectFilter::apply(std::nullopt, picture).cacheKey(), picture.cacheKey());
    EXPECT_TRUE(EffectFilter::apply(MemeEffect::noir, QImage()).isNull());
}

TEST(EffectFilter, EveryEffectKeepsSizeAndAlpha)
{
    // With the pixel effect at 64 × 48, blocks are 2 pixels and rows count from the bottom. y = 4
    // gives (47 − 4)/2 = 21 and y = 5 gives 42/2 = 21, so the patch rows share one block row.
    QImage picture = testPicture(64, 48);
    // A half-transparent 2 × 2 patch: one whole block of the pixel effect at this size.
    for (const QPoint at : {QPoint(4, 4), QPoint(5, 4), QPoint(4, 5), QPoint(5, 5)})
        picture.setPixel(at, qPremultiply(qRgba(200, 100, 50, 128)));
    // Pixel (0,0) must stay opaque, and patch pixel (5,5) must keep alpha 128 within 1, under
    // every effect.
    for (const MemeEffect effect : Domain::allMemeEffects) {
        const QImage result = EffectFilter::apply(effect, picture);
        EXPECT_EQ(result.size(), picture.size()) << int(effect);
        EXPECT_NE(result, picture) << int(effect);
        EXPECT_EQ(qAlpha(result.pixel(0, 0)), 255) << int(effect);
        EXPECT_NEAR(qAlpha(result.pixel(5, 5)), 128, 1) << int(effect);
    }
}

TEST(EffectFilter, InvertingTwiceGivesThePictureBack)
{
    const QImage picture = testPicture(50, 40);
    const QImage once = EffectFilter::apply(MemeEffect::inverted, picture);
    EXPECT_EQ(qRed(once.pixel(10, 3)), 255 - qRed(picture.pixel(10, 3)));
    const QImage twice = EffectFilter::apply(MemeEffect::inverted, once);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = twice.pixel(x, y);
            // Allows a summed channel difference of up to 3 per pixel.
            ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 3);
        }
}

TEST(EffectFilter, NoirIsGrey)
{
    const QImage result = EffectFilter::apply(MemeEffect::noir, testPicture(60, 40));
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        }
}

TEST(EffectFilter, PixelBlocksScaleWithThePictureAndStartAtTheBottomLeft)
{
    struct Case {
        QSize size;
        int block;
    };
    // Heights 270 and 275 share block size 10, so 275 leaves a 5-row partial block at the top. A
    // 64 × 64 picture gives blocks of 2.
    for (const Case& c : {Case{{480, 270}, 10}, Case{{480, 275}, 10}, Case{{64, 64}, 2}}) {
        const QImage result = EffectFilter::apply(MemeEffect::pixel, testPicture(c.size.width(), c.size.height()));
        const int h = c.size.height();
        // Block rows are counted from the bottom edge, columns from the left edge.
        const auto blockOf = [&](int x, int y) { return std::pair{x / c.block, (h - 1 - y) / c.block}; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const auto [bx, by] = blockOf(x, y);
                // For h = 275, y = 0 falls in block row (274 − 0)/10 = 27, whose bottom-left pixel
                // is y = 274 − 270 = 4.
                const int ox = bx * c.block, oy = h - 1 - by * c.block; // the block's bottom-left pixel
                ASSERT_EQ(result.pixel(x, y), result.pixel(ox, oy)) << x << "," << y << " in " << c.size.width();
            }
        // Neighbouring blocks differ on this picture, so the blocks are no larger than that.
        EXPECT_NE(result.pixel(0, h - 1), result.pixel(c.block, h - 1));
        EXPECT_NE(result.pixel(0, h - 1), result.pixel(0, h - 1 - c.block));
    }
}

TEST(EffectFilter, VintageIsWarmAndDarkerInTheCorners)
{
    QImage grey(300, 200, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgb(160, 160, 160));
    // Uniform grey isolates the effect. A warm tint makes red exceed blue at the centre, and every
    // corner must be over 20 luma darker than the centre.
    const QImage result = EffectFilter::apply(MemeEffect::vintage, grey);
    const QRgb centre = result.pixel(150, 100);
    EXPECT_GT(qRed(centre), qBlue(centre));
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199)})
        EXPECT_LT(luma(result.pixel(corner)) + 20, luma(centre));
}

TEST(EffectFilter, DeepFriedPosterizesToNineLevels)
{
    // Every channel of every pixel goes into one set, which must hold between 3 and 9 distinct
    // values.
    const QImage result = EffectFilter::apply(MemeEffect::deepFried, testPicture(120, 80));
    QSet<int> levels;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            levels << qRed(result.pixel(x, y)) << qGreen(result.pixel(x, y)) << qBlue(result.pixel(x, y));
    EXPECT_LE(levels.size(), 9);
    EXPECT_GE(levels.size(), 3);
}

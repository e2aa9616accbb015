/*
 * Tests a colour histogram that counts the pixels of RGBA pictures across several add calls. Fully
 * transparent pixels are merged into one colour, and past a colour limit low channel bits are
 * dropped. Pictures are built as ARGB32 and converted to RGBA8888 before being added. Counts are
 * read back into a map keyed by QRgb, so they compare whatever the order of the entries.
 */
#include "Rendering/Export/ColorHistogram.h"

#include <QColor>
#include <gtest/gtest.h>
#include <map>

using namespace Rendering;

namespace {

QImage histogramPicture(const QList<QRgb>& pixels, int width)
{
    // Height is the pixel count divided by the width, so the list must fill whole rows; e.g. 4
    // pixels at width 2 make a 2×2 picture.
    QImage picture(width, int(pixels.size()) / width, QImage::Format_ARGB32);
    for (int i = 0; i < pixels.size(); ++i)
        picture.setPixel(i % width, i / width, pixels[i]);
    return picture.convertToFormat(QImage::Format_RGBA8888);
}

std::map<QRgb, std::uint64_t> histogramCounts(const ColorHistogram& histogram)
{
    std::map<QRgb, std::uint64_t> result;
    for (const auto& entry : histogram.entries()) {
        // Reads the four bytes of each entry's rgba in memory order as red, green, blue, alpha,
        // the byte order of RGBA8888, and sums any counts that land on the same QRgb.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&entry.rgba);
        result[qRgba(bytes[0], bytes[1], bytes[2], bytes[3])] += entry.count;
    }
    return result;
}

} // namespace

TEST(ColorHistogram, CountsExactlyAcrossPicturesAndMergesTransparentPixels)
{
    ColorHistogram histogram;
    histogram.add(histogramPicture({qRgb(1, 2, 3), qRgb(1, 2, 3), qRgb(1, 2, 4), qRgba(9, 9, 9, 0)}, 2));
    histogram.add(histogramPicture({qRgb(1, 2, 4), qRgba(0, 0, 0, 0), qRgba(10, 20, 30, 128)}, 3));
    // (9,9,9,0) and (0,0,0,0) are both fully clear and count as one colour with 2 pixels; alpha
    // 128 keeps its own entry.
    const std::map<QRgb, std::uint64_t> expected{
        {qRgb(1, 2, 3), 2}, {qRgb(1, 2, 4), 2}, {qRgba(0, 0, 0, 0), 2}, {qRgba(10, 20, 30, 128), 1}};
    EXPECT_EQ(histogramCounts(histogram), expected);
    EXPECT_EQ(histogram.droppedBits(), 0);
}

TEST(ColorHistogram, DropsLowBitsWhenColoursPassTheLimitAndKeepsEveryPixel)
{
    // A gradient of 4096 greys and reds against a limit of 300: channels lose bits until the colours fit.
    QList<QRgb> pixels;
    for (int i = 0; i < 4096; ++i)
        pixels.append(qRgb(i % 256, i / 16, 255));
    ColorHistogram histogram(300);
    histogram.add(histogramPicture(pixels, 64));
    EXPECT_LE(histogram.size(), 300u);
    EXPECT_GT(histogram.droppedBits(), 0);
    std::uint64_t total = 0;
    bool keepsFullBlue = true;
    for (const auto& [color, count] : histogramCounts(histogram)) {
        total += count;
        keepsFullBlue = keepsFullBlue && qBlue(color) == 255 && qAlpha(color) == 255;
    }
    // Merging colours loses no pixel: the counts still add up to 4096.
    EXPECT_EQ(total, 4096u);
    // The top bits are repeated into the dropped ones, so full channels stay full.
    EXPECT_TRUE(keepsFullBlue);
}

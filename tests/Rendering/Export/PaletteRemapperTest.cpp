#include "Rendering/Export/PaletteRemapper.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Rendering;

namespace {

int remapTestDistance(QRgb a, int r, int g, int b)
{
    return (qRed(a) - r) * (qRed(a) - r) + (qGreen(a) - g) * (qGreen(a) - g) + (qBlue(a) - b) * (qBlue(a) - b);
}

QImage remapTestPicture(int width, int height, const std::function<QRgb(int, int)>& color)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, color(x, y));
    return picture;
}

} // namespace

TEST(PaletteRemapper, FindsTheNearestEntryAsAFullSearchDoes)
{
    QRandomGenerator random(11);
    QList<QRgb> wide, clustered;
    for (int i = 0; i < 256; ++i)
        wide.append(qRgb(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256))));
    for (int i = 0; i < 200; ++i) // close together in one corner, so that far cubes have many equal candidates
        clustered.append(qRgb(240 + int(random.bounded(16)), int(random.bounded(8)), 250 + int(random.bounded(6))));
    const QList<QList<QRgb>> palettes{wide, clustered, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {qRgb(9, 99, 199)},
                                      {qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(200, 0, 0)}};
    for (const QList<QRgb>& palette : palettes) {
        PaletteRemapper remapper(palette);
        int wrong = 0;
        for (int n = 0; n < 20000; ++n) {
            const int r = int(random.bounded(256)), g = int(random.bounded(256)), b = int(random.bounded(256));
            const int found = remapper.nearest(r, g, b);
            int best = 0;
            for (int i = 1; i < palette.size(); ++i)
                if (remapTestDistance(palette[i], r, g, b) < remapTestDistance(palette[best], r, g, b))
                    best = i;
            wrong += found != best;
        }
        EXPECT_EQ(wrong, 0) << palette.size() << " colours";
    }
}

TEST(PaletteRemapper, PaletteColoursStayExactAndOthersAreDitheredToTheirAverage)
{
    // Every pixel in the palette, at an odd width, in either scan direction: each keeps its own entry, even the
    // second of two equal entries names the first.
    const QList<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 30, 40), qRgb(200, 30, 40), qRgb(1, 2, 3)};
    const QImage exact = remapTestPicture(37, 9, [&](int x, int y) { return palette[(x * 7 + y) % 5]; });
    std::vector<std::uint8_t> indices(37 * 9);
    PaletteRemapper(palette).remap(exact, indices);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            const int expected = (x * 7 + y) % 5;
            ASSERT_EQ(indices[std::size_t(y) * 37 + x], expected == 3 ? 2 : expected) << x << "," << y;
        }

    // A flat grey between black and white comes out as a mix of the two with about its brightness.
    const QImage grey = remapTestPicture(64, 64, [](int, int) { return qRgb(64, 64, 64); });
    std::vector<std::uint8_t> mix(64 * 64);
    PaletteRemapper({qRgb(0, 0, 0), qRgb(255, 255, 255)}).remap(grey, mix);
    const double whites = double(std::count(mix.begin(), mix.end(), 1)) / double(mix.size());
    EXPECT_NEAR(whites * 255, 64, 6);
}

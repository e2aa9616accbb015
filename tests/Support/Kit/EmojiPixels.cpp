/*
 * Pixel measures for tests of colour glyph rendering. colouredPixels counts pixels whose channels
 * differ by more than a spread. colourGlyphs grabs the window twice, once with the text item drawn
 * in a nearly transparent colour and once with it hidden. It then counts how many pixels differ
 * between the two grabs, and how many of those are coloured.
 */
#include "Support/Kit/EmojiPixels.h"

#include <QColor>
#include <QVariant>
#include <algorithm>
#include <cstdlib>

namespace TestKit {

namespace {
int spreadOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    // Grey pixels give 0; for example (200, 40, 40) gives 160.
    return std::max({r, g, b}) - std::min({r, g, b});
}
} // namespace

int colouredPixels(const QImage& image, int spread)
{
    // Converting makes each scan line an array of QRgb, whatever the source format.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += spreadOf(line[x]) > spread ? 1 : 0;
    }
    return count;
}

ColourGlyphs colourGlyphs(QObject& textItem, const std::function<QImage()>& grab)
{
    const QVariant colour = textItem.property("color");
    const QVariant visible = textItem.property("visible");
    // Alpha 1 leaves outline glyphs almost invisible, while colour font glyphs keep their own
    // colours.
    textItem.setProperty("color", QColor::fromRgb(0, 0, 0, 1));
    const QImage shown = grab().convertToFormat(QImage::Format_ARGB32);
    textItem.setProperty("visible", false);
    const QImage hidden = grab().convertToFormat(QImage::Format_ARGB32);
    textItem.setProperty("visible", visible);
    textItem.setProperty("color", colour);

    ColourGlyphs result;
    // If the two grabs differ in size, both counts stay 0.
    if (shown.size() != hidden.size())
        return result;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(hidden.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const int difference = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
            // Differences of up to 8 per channel are ignored. Changed pixels use a fixed spread of
            // 24 to decide whether they are coloured.
            if (difference > 8) {
                ++result.changed;
                result.coloured += spreadOf(a[x]) > 24 ? 1 : 0;
            }
        }
    }
    return result;
}

} // namespace TestKit

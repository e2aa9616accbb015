#include "Rendering/Layers/PictureDecoding.h"

#include "Rendering/Drawing/DrawingContext.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace Rendering::PictureDecoding {

namespace {

constexpr double shortestDelay = 0.02;
constexpr double defaultDelay = 0.1;

void configure(QImageReader& reader, double maxPixelSize)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMB);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return;
    const double bound = std::max(1.0, std::isfinite(maxPixelSize) ? std::round(maxPixelSize) : 1.0);
    const double longer = std::max(stored.width(), stored.height());
    if (longer <= bound)
        return;
    // The stored size, before the orientation turns it: the bound holds for either side either way.
    const double scale = bound / longer;
    reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                               std::max(1, int(std::lround(stored.height() * scale)))));
}

std::optional<QImage> finished(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage normalized = DrawingContext::normalized(image);
    if (normalized.isNull())
        return std::nullopt;
    return normalized;
}

} // namespace

std::optional<QImage> thumbnail(QIODevice& source, double maxPixelSize)
{
    QImageReader reader(&source);
    configure(reader, maxPixelSize);
    return finished(reader.read());
}

std::optional<QImage> thumbnail(const QByteArray& bytes, double maxPixelSize)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return thumbnail(buffer, maxPixelSize);
}

AnimatedPicture frames(QIODevice& source, double maxPixelSize)
{
    QImageReader reader(&source);
    configure(reader, maxPixelSize);
    const int count = reader.imageCount();
    const int step = count > frameLimit ? 2 : 1;
    AnimatedPicture result;
    // Animated formats decode frame after frame (each builds on the one before), so every frame is read and
    // only the kept ones are stored.
    for (int index = 0; count <= 0 || index < count; ++index) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        const double delay = frameDelay(reader.nextImageDelay());
        if (index % step == 0) {
            if (std::optional<QImage> frame = finished(image)) {
                result.frames.append(*frame);
                // A kept frame also stands for the one skipped after it.
                result.delays.append(delay * step);
            }
        }
        if (count <= 0 && !reader.supportsAnimation())
            break;
    }
    return result;
}

double frameDelay(int declaredMilliseconds)
{
    const double seconds = declaredMilliseconds / 1000.0;
    return seconds < shortestDelay ? defaultDelay : seconds;
}

} // namespace Rendering::PictureDecoding

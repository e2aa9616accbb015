#include "DesignSystem/Images/ImageDecoding.h"

#include "DesignSystem/Images/GifFrameDelays.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace DesignSystem {

namespace {

// Long animations keep every other frame.
constexpr int thinningThreshold = 90;

QImage readFrame(QImageReader& reader)
{
    QImage frame;
    if (!reader.read(&frame) || frame.isNull())
        return {};
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QSize boundedPixelSize(QSize size, int maxPixelSize)
{
    const int longest = std::max(size.width(), size.height());
    if (maxPixelSize <= 0 || longest <= maxPixelSize || longest <= 0)
        return size;
    const double factor = double(maxPixelSize) / longest;
    return QSize(std::max(1, int(std::lround(size.width() * factor))),
                 std::max(1, int(std::lround(size.height() * factor))));
}

ImageRef decodeImage(const QByteArray& data, int maxPixelSize)
{
    if (data.isEmpty())
        return nullptr;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return nullptr;

    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(boundedPixelSize(full, maxPixelSize));

    const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
    if (count < 2) {
        QImage bitmap = readFrame(reader);
        if (bitmap.isNull())
            return nullptr;
        return Image::still(std::move(bitmap), 1);
    }

    const bool isGif = reader.format() == "gif";
    const QList<std::optional<int>> delays = isGif ? GifFrameDelays::read(data) : QList<std::optional<int>>{};
    const int step = count > thinningThreshold ? 2 : 1;

    QList<ImageRef> frames;
    double duration = 0;
    // Frames of an animation depend on the ones before them, so every frame is read and the kept ones picked.
    for (int index = 0; index < count; ++index) {
        QImage bitmap = readFrame(reader);
        if (index % step != 0 || bitmap.isNull())
            continue;
        frames.append(Image::still(std::move(bitmap), 1));
        const std::optional<int> delay = index < delays.size() ? delays.at(index) : std::nullopt;
        duration += GifFrameDelays::seconds(delay) * step;
    }
    return Image::animated(std::move(frames), duration);
}

} // namespace DesignSystem

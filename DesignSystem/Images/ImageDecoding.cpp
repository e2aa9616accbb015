#include "DesignSystem/Images/ImageDecoding.h"

#include "Imaging/GifDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <functional>

namespace DesignSystem {

namespace {

// Long animations keep every other frame.
constexpr int thinningThreshold = 90;
// Frames without a stated delay, and those of formats that state none, play this long.
constexpr double unstatedDelay = 0.1;

QImage premultiplied(const QImage& frame)
{
    return frame.isNull() ? QImage() : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every how many frames one is kept: every other one past the threshold, and fewer still when the kept frames
// would pass the budget.
int thinningStep(int count, QSize size)
{
    const int step = count > thinningThreshold ? 2 : 1;
    const qint64 pixels = std::max<qint64>(1, qint64(size.width()) * size.height());
    const qint64 fitting = std::max<qint64>(1, decodedPixelBudget / pixels);
    return int(std::max<qint64>(step, (count + fitting - 1) / fitting));
}

// The frames of an animation, read in order (each may build on the ones before it): the kept ones, bounded, each
// counting its delay times the step. `read` gives frame i at the size asked for, or none when it cannot be
// decoded, which leaves it out.
ImageRef animation(int count, QSize size, const std::function<QImage(int index, QSize size)>& read,
                   const std::function<double(int index)>& delay)
{
    const int step = thinningStep(count, size);
    QList<ImageRef> frames;
    double duration = 0;
    for (int index = 0; index < count; ++index) {
        const bool keeps = index % step == 0;
        QImage bitmap = read(index, keeps ? size : QSize());
        if (!keeps || bitmap.isNull())
            continue;
        // What the decoder promised is checked: a frame larger than the bound is brought down to it.
        if (bitmap.size() != size)
            bitmap = bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frames.append(Image::still(premultiplied(bitmap), 1));
        duration += delay(index) * step;
    }
    return Image::animated(std::move(frames), duration);
}

ImageRef decodeGif(Imaging::GifDecoder& gif, int maxPixelSize)
{
    if (!gif.canDecode())
        return nullptr;
    const QSize size = boundedPixelSize(gif.canvasSize(), maxPixelSize);
    if (gif.frameCount() < 2) {
        const std::optional<QImage> bitmap = gif.next(size);
        return bitmap ? Image::still(premultiplied(*bitmap), 1) : nullptr;
    }
    const auto read = [&gif](int, QSize at) { return gif.next(at).value_or(QImage()); };
    const auto delay = [&gif](int index) {
        return Imaging::GifStructure::seconds(gif.structure()->frames.at(index).delay);
    };
    return animation(gif.frameCount(), size, read, delay);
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
    // GIFs are composed on their logical screen, whatever the first frame's rectangle.
    Imaging::GifDecoder gif(data);
    if (gif.structure())
        return decodeGif(gif, maxPixelSize);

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
        QImage bitmap;
        if (!reader.read(&bitmap) || bitmap.isNull())
            return nullptr;
        const QSize bounded = boundedPixelSize(bitmap.size(), maxPixelSize);
        if (bounded != bitmap.size())
            bitmap = bitmap.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Image::still(premultiplied(bitmap), 1);
    }
    const QSize size = boundedPixelSize(full, maxPixelSize);
    const auto read = [&reader](int, QSize) {
        QImage bitmap;
        return reader.read(&bitmap) ? bitmap : QImage();
    };
    return animation(count, size, read, [](int) { return unstatedDelay; });
}

} // namespace DesignSystem

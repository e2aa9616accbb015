#include "Rendering/Layers/PictureDecoding.h"

#include "Imaging/GifDecoder.h"
#include "Rendering/Drawing/DrawingContext.h"
#include "Rendering/Layers/PngThumbnail.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace Rendering::PictureDecoding {

namespace {

// max(1, round(maxPixelSize)); a bound that is no number is 1.
double pictureBound(double maxPixelSize)
{
    return std::max(1.0, std::isfinite(maxPixelSize) ? std::round(maxPixelSize) : 1.0);
}

// `size` scaled down (never up) so that its longer side is at most the bound.
QSize boundedPictureSize(QSize size, double maxPixelSize)
{
    const double bound = pictureBound(maxPixelSize);
    const double longer = std::max(size.width(), size.height());
    if (longer <= bound)
        return size;
    const double scale = bound / longer;
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

// The built-in or plugin reader for the formats photos come in, told by their first bytes; none for others.
QByteArray photoFormat(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    return {};
}

void configure(QImageReader& reader, double maxPixelSize)
{
    // A format told by its first bytes goes straight to its reader. Others are decided from the content by
    // every reader there is, which loads each image format plugin to ask it.
    if (const QByteArray format = photoFormat(reader.device()->peek(8)); !format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMB);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return;
    // The stored size, before the orientation turns it: the bound holds for either side either way.
    const QSize bounded = boundedPictureSize(stored, maxPixelSize);
    if (bounded != stored)
        reader.setScaledSize(bounded);
}

std::optional<QImage> finished(const QImage& image, double maxPixelSize)
{
    if (image.isNull())
        return std::nullopt;
    // The size a reader reports before decoding may not be the size it decodes at: the result is checked too.
    const QSize bounded = boundedPictureSize(image.size(), maxPixelSize);
    const QImage fitting = bounded == image.size()
        ? image
        : image.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage normalized = DrawingContext::normalized(fitting);
    if (normalized.isNull())
        return std::nullopt;
    return normalized;
}

bool startsLikeGif(const QByteArray& head)
{
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

std::optional<QImage> gifThumbnail(const QByteArray& bytes, double maxPixelSize)
{
    Imaging::GifDecoder gif(bytes);
    if (!gif.canDecode())
        return std::nullopt;
    const std::optional<QImage> first = gif.next(boundedPictureSize(gif.canvasSize(), maxPixelSize));
    return first ? finished(*first, maxPixelSize) : std::nullopt;
}

std::optional<QImage> readerThumbnail(QIODevice& source, double maxPixelSize)
{
    QImageReader reader(&source);
    configure(reader, maxPixelSize);
    return finished(reader.read(), maxPixelSize);
}

// A PNG that needs shrinking is shrunk while it is read; anything that reader leaves goes to the general one,
// from where the picture starts.
std::optional<QImage> stillThumbnail(QIODevice& source, double maxPixelSize)
{
    if (!source.isSequential()) {
        const qint64 start = source.pos();
        const auto bounded = [maxPixelSize](QSize stored) { return boundedPictureSize(stored, maxPixelSize); };
        if (const std::optional<QImage> shrunk = PngThumbnail::read(source, bounded, qint64(allocationLimitMB) << 20))
            return finished(*shrunk, maxPixelSize);
        if (!source.seek(start))
            return std::nullopt;
    }
    return readerThumbnail(source, maxPixelSize);
}

} // namespace

std::optional<QImage> thumbnail(QIODevice& source, double maxPixelSize)
{
    if (startsLikeGif(source.peek(6)))
        return gifThumbnail(source.readAll(), maxPixelSize);
    return stillThumbnail(source, maxPixelSize);
}

std::optional<QImage> thumbnail(const QByteArray& bytes, double maxPixelSize)
{
    if (startsLikeGif(bytes))
        return gifThumbnail(bytes, maxPixelSize);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return stillThumbnail(buffer, maxPixelSize);
}

namespace {

constexpr double stillFrameDelay = 0.1;

// Which frames of a GIF are kept (every one, or every other beyond frameLimit) and the size they are made at;
// none when the kept frames would pass decodedPixelBudget.
struct KeptFrames {
    int step = 1;
    QSize size;
};

std::optional<KeptFrames> keptFrames(const Imaging::GifDecoder& gif, double maxPixelSize)
{
    const int count = gif.frameCount();
    KeptFrames kept{count > frameLimit ? 2 : 1, boundedPictureSize(gif.canvasSize(), maxPixelSize)};
    const qint64 frames = (count + kept.step - 1) / kept.step;
    if (frames * kept.size.width() * kept.size.height() > decodedPixelBudget)
        return std::nullopt;
    return kept;
}

// A kept frame also stands for the one skipped after it.
double keptDelay(const Imaging::GifDecoder& gif, int index, const KeptFrames& kept)
{
    return Imaging::GifStructure::seconds(gif.structure()->frames.at(index).delay) * kept.step;
}

} // namespace

AnimatedPicture frames(const QByteArray& bytes, double maxPixelSize)
{
    AnimatedPicture result;
    if (!startsLikeGif(bytes)) {
        if (std::optional<QImage> still = thumbnail(bytes, maxPixelSize)) {
            result.frames.append(*still);
            result.delays.append(stillFrameDelay);
        }
        return result;
    }
    Imaging::GifDecoder gif(bytes);
    const std::optional<KeptFrames> kept = gif.canDecode() ? keptFrames(gif, maxPixelSize) : std::nullopt;
    if (!kept)
        return result;
    // Every frame is composed (each builds on the ones before it); only the kept ones are made into pictures.
    for (int index = 0; index < gif.frameCount(); ++index) {
        const bool keeps = index % kept->step == 0;
        const std::optional<QImage> frame = gif.next(keeps ? kept->size : QSize());
        if (!keeps || !frame)
            continue;
        if (std::optional<QImage> picture = finished(*frame, maxPixelSize)) {
            result.frames.append(*std::move(picture));
            result.delays.append(keptDelay(gif, index, *kept));
        }
    }
    return result;
}

FrameStream::FrameStream(const FrameStream& other)
    : m_bytes(other.m_bytes), m_maxPixelSize(other.m_maxPixelSize), m_size(other.m_size), m_rasters(other.m_rasters),
      m_sources(other.m_sources), m_delays(other.m_delays), m_still(other.m_still)
{
}

FrameStream& FrameStream::operator=(const FrameStream& other)
{
    if (this != &other)
        *this = FrameStream(other);
    return *this;
}

std::optional<FrameStream> FrameStream::open(QByteArray bytes, double maxPixelSize)
{
    FrameStream stream;
    stream.m_maxPixelSize = maxPixelSize;
    if (!startsLikeGif(bytes)) {
        std::optional<QImage> still = thumbnail(bytes, maxPixelSize);
        if (!still)
            return std::nullopt;
        stream.m_still = *std::move(still);
        stream.m_sources.append(0);
        stream.m_delays.append(stillFrameDelay);
        return stream;
    }
    Imaging::GifDecoder gif(bytes);
    const std::optional<KeptFrames> kept = gif.canDecode() ? keptFrames(gif, maxPixelSize) : std::nullopt;
    if (!kept)
        return std::nullopt;
    stream.m_size = kept->size;
    gif.keepRasters(keptRasterBytes);
    for (int index = 0; index < gif.frameCount(); ++index) {
        // Every frame is composed (each builds on the ones before it); only the kept ones that decode count.
        if (!gif.advance() || index % kept->step != 0)
            continue;
        stream.m_sources.append(index);
        stream.m_delays.append(keptDelay(gif, index, *kept));
    }
    if (stream.m_sources.isEmpty())
        return std::nullopt;
    stream.m_rasters = gif.keptRasters();
    stream.m_bytes = std::move(bytes);
    return stream;
}

QImage FrameStream::frame(qsizetype index)
{
    if (index < 0 || index >= m_sources.size())
        return {};
    if (m_bytes.isEmpty())
        return m_still;
    const int source = m_sources[index];
    if (!m_decoder || m_decoder->nextIndex() > source)
        m_decoder.emplace(m_bytes, m_rasters);
    Imaging::GifDecoder& gif = *m_decoder;
    while (gif.nextIndex() < source)
        gif.advance();
    const std::optional<QImage> picture = gif.next(m_size);
    if (!picture)
        return {};
    return finished(*picture, m_maxPixelSize).value_or(QImage());
}

} // namespace Rendering::PictureDecoding

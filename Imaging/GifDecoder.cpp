/*
 * Decodes an animated GIF frame by frame into a canvas that persists between calls, and returns
 * each composed frame. decodeRaster builds a single-image file in memory from the header and one
 * frame's block and hands it to giflib. compose applies the previous frame's disposal, then paints
 * the new indices through the frame's palette. Rasters may come from a given set, or be collected
 * within a byte budget after keepRasters. next must be called in order and advances one frame per
 * call.
 */
#include "Imaging/GifDecoder.h"

#include <gif_lib.h>
#include <algorithm>
#include <cstring>

namespace Imaging {

namespace {

struct GifMemoryReader {
    const QByteArray* bytes = nullptr;
    qsizetype position = 0;
};

int readGifMemory(GifFileType* file, GifByteType* into, int count)
{
    auto* reader = static_cast<GifMemoryReader*>(file->UserData);
    // Hands out at most what is left. With 100 bytes, position 95 and count 10, five bytes are
    // copied and five is returned; at the end, zero is returned.
    const qsizetype available = std::clamp<qsizetype>(reader->bytes->size() - reader->position, 0, count);
    std::memcpy(into, reader->bytes->constData() + reader->position, size_t(available));
    reader->position += available;
    return int(available);
}

} // namespace

// The initializer reads m_bytes rather than the moved-from parameter, so m_bytes must be declared
// before m_structure.
GifDecoder::GifDecoder(QByteArray bytes, std::shared_ptr<const Rasters> rasters)
    : m_bytes(std::move(bytes)), m_structure(GifStructure::read(m_bytes)), m_given(std::move(rasters))
{
    if (!m_structure)
        return;
    const QSize canvas = m_structure->canvas();
    // The product is widened to 64 bits so that 65535 by 65535 cannot overflow int. A refused
    // canvas leaves m_canvasSize at its default.
    if (canvas.isEmpty() || qint64(canvas.width()) * canvas.height() > canvasPixelLimit)
        return;
    m_canvasSize = canvas;
}

// Call this before frame 0 is decoded, because raster keeps a frame only when it is the next index
// in order.
void GifDecoder::keepRasters(qint64 byteLimit)
{
    m_keepLimit = byteLimit;
    m_keptBytes = 0;
    m_kept = std::make_shared<Rasters>();
}

std::shared_ptr<const GifDecoder::Rasters> GifDecoder::keptRasters() const
{
    if (!m_kept || m_kept->size() != frameCount())
        return nullptr;
    return m_kept;
}

std::optional<GifDecoder::Raster> GifDecoder::raster(int index)
{
    if (m_given && index < m_given->size())
        return m_given->at(index);
    std::optional<Raster> decoded = decodeRaster(m_structure->frames.at(index));
    if (m_kept) {
        // The cost is one byte per index plus four per palette colour: a 100 by 100 frame with 256
        // colours adds 11024. A failed decode adds nothing but is still kept as none.
        m_keptBytes += decoded ? decoded->indices.size() + decoded->palette.size() * qint64(sizeof(QRgb)) : 0;
        // Kept only as a whole: a frame missing from the middle would stand for a frame that cannot be decoded.
        if (m_keptBytes > m_keepLimit || m_kept->size() != index)
            m_kept.reset();
        else
            m_kept->append(std::move(decoded));
        // decoded was moved into the set, so the kept copy is returned.
        return m_kept ? m_kept->last() : decoded;
    }
    return decoded;
}

std::optional<GifDecoder::Raster> GifDecoder::decodeRaster(const GifStructure::Frame& frame) const
{
    const QRect& rect = frame.rect;
    if (rect.isEmpty() || qint64(rect.width()) * rect.height() > canvasPixelLimit)
        return std::nullopt;
    // The frame alone: the file's header and global palette, its image block, the trailer.
    QByteArray single = m_bytes.left(m_structure->headerLength);
    single.append(m_bytes.constData() + frame.blockStart, frame.blockEnd - frame.blockStart);
    single.append(char(0x3B));
    GifMemoryReader reader{&single, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&reader, readGifMemory, &error);
    if (!file)
        return std::nullopt;
    std::optional<Raster> result;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount == 1) {
        const SavedImage& image = file->SavedImages[0];
        // The frame's own colour map takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        // The size must match the frame rect, because compose reads width times height indices.
        if (map && image.RasterBits && image.ImageDesc.Width == rect.width() && image.ImageDesc.Height == rect.height()) {
            Raster raster;
            raster.width = rect.width();
            raster.height = rect.height();
            raster.indices = QByteArray(reinterpret_cast<const char*>(image.RasterBits), qsizetype(raster.width) * raster.height);
            for (int i = 0; i < map->ColorCount; ++i)
                raster.palette.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
            result = std::move(raster);
        }
    }
    DGifCloseFile(file, &error);
    return result;
}

bool GifDecoder::compose(int index)
{
    const GifStructure::Frame& frame = m_structure->frames.at(index);
    if (m_canvas.isNull()) {
        m_canvas = QImage(m_canvasSize, QImage::Format_ARGB32_Premultiplied);
        if (m_canvas.isNull())
            return false;
        m_canvas.fill(Qt::transparent);
    }
    // The previous frame's disposal happens now, before the next frame is drawn. restorePrevious
    // brings back the snapshot taken before that frame, and clear makes its rectangle transparent.
    if (m_toDispose) {
        if (m_toDispose->disposal == GifStructure::Disposal::restorePrevious && !m_beforeFrame.isNull())
            m_canvas = m_beforeFrame;
        else if (m_toDispose->disposal == GifStructure::Disposal::clear) {
            const QRect area = m_toDispose->rect.intersected(m_canvas.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(m_canvas.scanLine(y)) + area.left(), area.width(), QRgb(0));
        }
        m_toDispose.reset();
        m_beforeFrame = QImage();
    }
    const std::optional<Raster> picture = raster(index);
    if (!picture)
        return false;
    if (frame.disposal == GifStructure::Disposal::restorePrevious)
        m_beforeFrame = m_canvas.copy();
    const QRect area = frame.rect.intersected(m_canvas.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
        // The offset is taken from the unclipped frame rect, so a frame that lies partly off the
        // canvas still reads the right indices.
        const auto* row = reinterpret_cast<const uchar*>(picture->indices.constData())
            + qsizetype(y - frame.rect.y()) * picture->width;
        for (int x = area.left(); x <= area.right(); ++x) {
            const int index = row[x - frame.rect.x()];
            // Transparent pixels and indices past the palette leave the canvas pixel as it was.
            if (index != frame.transparentIndex && index < picture->palette.size())
                line[x] = picture->palette.at(index);
        }
    }
    m_toDispose = frame;
    return true;
}

bool GifDecoder::advance()
{
    if (!canDecode() || m_next >= frameCount())
        return false;
    // m_next moves on even when composing fails, so the next call tries the following frame.
    return compose(m_next++);
}

std::optional<QImage> GifDecoder::next(QSize size)
{
    // An empty size still uses up a frame.
    if (!advance() || size.isEmpty())
        return std::nullopt;
    if (size == m_canvasSize)
        return m_canvas.copy();
    return m_canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Imaging

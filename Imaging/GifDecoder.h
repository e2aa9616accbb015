#pragma once

#include "Imaging/GifStructure.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <optional>

namespace Imaging {

// Decodes a GIF frame after frame, each composed over the ones before it as the file's disposal says, on a canvas
// of the logical screen's size (never the first frame's rectangle). Every frame's picture data is decoded on its
// own, so a frame that cannot be decoded is left out and the next one is composed over what was there before.
// Outside the frames the canvas is transparent.
class GifDecoder {
public:
    // A canvas of more pixels than this (4 bytes each: 256 MiB) is not decoded.
    static constexpr qint64 canvasPixelLimit = 64 * 1024 * 1024;

    // One frame's picture data as the file stores it: palette indices over the frame's rectangle.
    struct Raster {
        int width = 0;
        int height = 0;
        QByteArray indices;
        QList<QRgb> palette;
    };
    // Every frame's raster by frame index; none for a frame that cannot be decoded.
    using Rasters = QList<std::optional<Raster>>;

    // With `rasters` kept by an earlier decoder of the same bytes, frames are composed without decoding again.
    explicit GifDecoder(QByteArray bytes, std::shared_ptr<const Rasters> rasters = {});

    // Keeps the rasters of the frames composed from now on while they hold at most `byteLimit` bytes together, so
    // that later decoders of the same bytes can be given them (keptRasters).
    void keepRasters(qint64 byteLimit);
    // The rasters of every frame, once every frame has been composed within the limit; none otherwise.
    std::shared_ptr<const Rasters> keptRasters() const;

    // None when the bytes are not a GIF.
    const std::optional<GifStructure>& structure() const { return m_structure; }
    int frameCount() const { return m_structure ? int(m_structure->frames.size()) : 0; }
    QSize canvasSize() const { return m_canvasSize; }
    // A GIF with at least one frame and a canvas within the limit.
    bool canDecode() const { return m_canvasSize.isValid() && !m_canvasSize.isEmpty() && frameCount() > 0; }
    // The index of the frame the next call composes.
    int nextIndex() const { return m_next; }

    // Composes the next frame and returns the canvas scaled to `size` (premultiplied ARGB); none when that frame
    // cannot be decoded, after the last frame, or when `size` is empty (a frame that is only composed because the
    // frames after it build on it).
    std::optional<QImage> next(QSize size);
    // Composes the next frame without making a picture of it: false when that frame cannot be decoded or after the
    // last frame.
    bool advance();

private:
    std::optional<Raster> decodeRaster(const GifStructure::Frame& frame) const;
    std::optional<Raster> raster(int index);
    bool compose(int index);

    QByteArray m_bytes;
    std::optional<GifStructure> m_structure;
    QSize m_canvasSize;
    QImage m_canvas;
    QImage m_beforeFrame;
    // What the last composed frame asks for before the next one is drawn.
    std::optional<GifStructure::Frame> m_toDispose;
    int m_next = 0;
    std::shared_ptr<const Rasters> m_given;
    std::shared_ptr<Rasters> m_kept;
    qint64 m_keptBytes = 0;
    qint64 m_keepLimit = -1;
};

} // namespace Imaging

#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

struct AVFrame;

namespace Rendering {

// An overlay picture made ready to blend straight into yuv420p frames in BT.709 limited range, as drawing its
// premultiplied colours over the frame's RGB picture (source over) and converting back would: luma per pixel,
// chroma per 2 × 2 block (averaged). Only the spans of each row where the overlay has coverage are kept, so a
// frame is touched only there.
class YuvOverlay {
public:
    // `overlay` lies with its top-left corner on the frame's; what falls outside `frameSize` is dropped.
    YuvOverlay(const QImage& overlay, QSize frameSize);

    // Blends over a writable yuv420p frame of the size given at construction; throws
    // RenderingError::cannotEncode for any other frame.
    void blendInto(AVFrame& frame) const;

private:
    // A run of samples of one plane row: each becomes (add + keep × sample) / 4096.
    struct Span {
        int plane;
        int row;
        int x;
        int count;
        // Where the span's weights start in m_keep and m_add.
        size_t first;
    };

    QSize m_size;
    std::vector<Span> m_spans;
    std::vector<uint16_t> m_keep;
    std::vector<int32_t> m_add;
};

} // namespace Rendering

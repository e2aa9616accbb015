#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace Imaging {

// The block structure of a GIF file, read without decoding any picture: the logical screen, and for each frame
// its rectangle, its graphic control (delay, disposal, transparency) and where its image block lies in the file.
// Reading stops quietly at the first damage; the frames before it are kept.
struct GifStructure {
    // What is done with a frame's area before the next frame is drawn.
    enum class Disposal { keep, clear, restorePrevious };

    struct Frame {
        QRect rect;
        // Hundredths of a second, as stated; none for a frame without a graphic control block.
        std::optional<int> delay;
        Disposal disposal = Disposal::keep;
        // The palette index drawn as transparent, or -1.
        int transparentIndex = -1;
        // The image block: descriptor, local palette and picture data, up to and with its terminator.
        qsizetype blockStart = 0;
        qsizetype blockEnd = 0;
    };

    // The logical screen as the file states it (0 × 0 when it states none).
    QSize screen;
    // The header, the screen descriptor and the global palette are the file's first `headerLength` bytes.
    qsizetype headerLength = 0;
    QList<Frame> frames;

    // None when the bytes do not start like a GIF.
    static std::optional<GifStructure> read(const QByteArray& bytes);

    // The size every frame is composed at: the logical screen, or, when the file states none, the extent of the
    // first frame.
    QSize canvas() const;

    // Seconds a frame plays: the stated delay, 0.1 when none is stated, and 0.1 for delays under 0.02 s.
    static double seconds(std::optional<int> centiseconds);
};

} // namespace Imaging

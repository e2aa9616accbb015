#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "Imaging/GifDecoder.h"

class QIODevice;

namespace Rendering {

// The frames of an animated picture and how long each is shown, in seconds; both lists have the same length.
struct AnimatedPicture {
    QList<QImage> frames;
    QList<double> delays;

    bool operator==(const AnimatedPicture&) const = default;
};

// Bounded decoding of pictures from outside. The format is decided from the bytes (never from a file name), the
// EXIF orientation is applied, pictures are decoded to the bound (GIFs by their logical screen, never by their
// first frame's rectangle) and no decode may allocate more than allocationLimitMB. Results are premultiplied
// sRGB bitmaps at 72 dpi.
namespace PictureDecoding {

inline constexpr int allocationLimitMB = 256;
// Animations longer than this keep every other frame, with doubled delays.
inline constexpr int frameLimit = 120;
// The most pixels the kept frames of one animation may hold together (4 bytes each: 256 MiB).
inline constexpr qint64 decodedPixelBudget = 64 * 1024 * 1024;
// The most bytes of a GIF's decoded picture data a frame stream keeps between passes.
inline constexpr qint64 keptRasterBytes = 32 * 1024 * 1024;

// The first picture, scaled down (never up) so that its longer side is at most max(1, round(maxPixelSize)); none
// when the bytes are no picture.
std::optional<QImage> thumbnail(QIODevice& source, double maxPixelSize);
std::optional<QImage> thumbnail(const QByteArray& bytes, double maxPixelSize);

// Every frame (every other one beyond frameLimit) bounded like thumbnail, with its delay (GIF frames stating
// none, or under 0.02 s, play 0.1 s). A frame that cannot be decoded is left out. Empty when the bytes hold no
// picture, or when the kept frames would hold more than decodedPixelBudget pixels. A still picture gives one
// frame of 0.1 s.
AnimatedPicture frames(const QByteArray& bytes, double maxPixelSize);

// The frames `frames` gives, decoded one at a time when they are asked for, so that a long animation never lies
// in memory whole. Opening decodes every frame once, without making pictures, to learn which frames are kept
// and their delays.
class FrameStream {
public:
    // None when the bytes hold no picture, or when the kept frames would hold more than decodedPixelBudget pixels.
    static std::optional<FrameStream> open(QByteArray bytes, double maxPixelSize);

    // A copy decodes on its own, from the first frame.
    FrameStream(const FrameStream&);
    FrameStream& operator=(const FrameStream&);
    FrameStream(FrameStream&&) noexcept = default;
    FrameStream& operator=(FrameStream&&) noexcept = default;
    ~FrameStream() = default;

    qsizetype size() const { return m_delays.size(); }
    const QList<double>& delays() const { return m_delays; }
    // Kept frame `index` (0 ≤ index < size()), as `frames` would give it. Frames are cheapest asked in order:
    // asking for an earlier one than the last decodes again from the first.
    QImage frame(qsizetype index);

private:
    FrameStream() = default;

    QByteArray m_bytes;
    double m_maxPixelSize = 1;
    QSize m_size;
    // The file's frames as decoded while opening, when they are small enough to keep: later passes only compose.
    std::shared_ptr<const Imaging::GifDecoder::Rasters> m_rasters;
    // Which of the file's frames each kept frame is.
    QList<int> m_sources;
    QList<double> m_delays;
    // A picture that is not a GIF: its one frame.
    QImage m_still;
    std::optional<Imaging::GifDecoder> m_decoder;
};

} // namespace PictureDecoding

} // namespace Rendering

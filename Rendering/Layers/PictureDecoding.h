#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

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

// The first picture, scaled down (never up) so that its longer side is at most max(1, round(maxPixelSize)); none
// when the bytes are no picture.
std::optional<QImage> thumbnail(QIODevice& source, double maxPixelSize);
std::optional<QImage> thumbnail(const QByteArray& bytes, double maxPixelSize);

// Every frame (every other one beyond frameLimit) bounded like thumbnail, with its delay (GIF frames stating
// none, or under 0.02 s, play 0.1 s). A frame that cannot be decoded is left out. Empty when the bytes hold no
// picture, or when the kept frames would hold more than decodedPixelBudget pixels. A still picture gives one
// frame of 0.1 s.
AnimatedPicture frames(const QByteArray& bytes, double maxPixelSize);

} // namespace PictureDecoding

} // namespace Rendering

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
// EXIF orientation is applied, pictures are decoded straight to the bound (never at full size first) and no
// decode may allocate more than allocationLimitMB. Results are premultiplied sRGB bitmaps at 72 dpi.
namespace PictureDecoding {

inline constexpr int allocationLimitMB = 256;
// Animations longer than this keep every other frame, with doubled delays.
inline constexpr int frameLimit = 120;

// The first picture, scaled down (never up) so that its longer side is at most max(1, round(maxPixelSize)); none
// when the bytes are no picture.
std::optional<QImage> thumbnail(QIODevice& source, double maxPixelSize);
std::optional<QImage> thumbnail(const QByteArray& bytes, double maxPixelSize);

// Every frame (every other one beyond frameLimit) bounded like thumbnail, with its delay; empty when the bytes
// hold no picture. A still picture gives one frame.
AnimatedPicture frames(QIODevice& source, double maxPixelSize);

// A frame's delay from the milliseconds the file declares: under 0.02 s (also none) counts as 0.1 s.
double frameDelay(int declaredMilliseconds);

} // namespace PictureDecoding

} // namespace Rendering

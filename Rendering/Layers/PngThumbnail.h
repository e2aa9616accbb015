#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

class QIODevice;

namespace Rendering::PngThumbnail {

// A PNG shrunk while it is read, one row at a time, so that its full-size pixels are never held: a premultiplied
// ARGB32 picture of outputSize(stored size). None, with the device left wherever reading stopped, whenever the
// picture is left to the general reader: not a PNG, interlaced, colour-managed (an embedded profile, a gamma
// other than sRGB's, chromaticities), oriented (EXIF), animated, needing no shrinking, holding more than
// byteLimit bytes at four bytes a pixel, or failing to decode.
std::optional<QImage> read(QIODevice& source, const std::function<QSize(QSize)>& outputSize, qint64 byteLimit);

} // namespace Rendering::PngThumbnail

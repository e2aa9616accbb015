#pragma once

#include <QImage>
#include <QPainter>
#include <optional>

namespace Rendering::DrawingContext {

// Bitmaps and text layouts use 72 dots per inch, so a font's point size is its size in pixels and fractional
// sizes stay fractional.
inline constexpr double dotsPerInch = 72;

// The largest width or height a bitmap may have.
inline constexpr double maxDimension = 32768;

// A new, fully transparent sRGB bitmap (premultiplied alpha) of ceil(width) × ceil(height) pixels, each at least
// 1. None when a dimension is not finite or larger than maxDimension, or the memory cannot be had.
std::optional<QImage> makeBitmap(double width, double height);
// The same size and description, opaque (RGB32) and not filled: for pictures that cover every pixel.
std::optional<QImage> makeOpaqueBitmap(double width, double height);

// Turns on antialiasing and smooth scaling, as every drawing step wants.
void prepare(QPainter& painter);

// The device text is measured against: 72 dots per inch.
const QPaintDevice* layoutDevice();

// A picture in the bitmaps' format (premultiplied alpha, 72 dpi, converted into sRGB); the same picture when it
// already is.
QImage normalized(const QImage& picture);

} // namespace Rendering::DrawingContext

#pragma once

#include "DesignSystem/Images/Image.h"

#include <QByteArray>
#include <QSize>

namespace DesignSystem {

// The most pixels the kept frames of one animation may hold together (4 bytes each: 128 MiB, so that a decoded
// animation still fits the pipeline's memory cache).
inline constexpr qint64 decodedPixelBudget = 32 * 1024 * 1024;

// Decodes image bytes straight to a bitmap whose longest side is at most `maxPixelSize` pixels (smaller
// pictures keep their size; orientation is applied; a GIF is bounded by its logical screen). Animations stay
// animated: past 90 frames every other frame is kept, each playing twice its own delay; when the kept frames
// would still hold more than decodedPixelBudget pixels, fewer are kept, each playing its delay times the
// frames it stands for. A frame that cannot be decoded is left out. Nothing for bytes that are no picture.
// Blocking: call it off the main thread. A `maxPixelSize` of 0 or less keeps the full size.
ImageRef decodeImage(const QByteArray& data, int maxPixelSize);

// The size a `size` picture is decoded at for `maxPixelSize`.
QSize boundedPixelSize(QSize size, int maxPixelSize);

} // namespace DesignSystem

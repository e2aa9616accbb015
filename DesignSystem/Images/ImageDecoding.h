#pragma once

#include "DesignSystem/Images/Image.h"

#include <QByteArray>
#include <QSize>

namespace DesignSystem {

// Decodes image bytes straight to a bitmap whose longest side is at most `maxPixelSize` pixels (smaller
// pictures keep their size; orientation is applied). Animations stay animated: past 90 frames every other
// frame is kept, each playing twice its own delay. Nothing for bytes that are no picture. Blocking: call it
// off the main thread. A `maxPixelSize` of 0 or less keeps the full size.
ImageRef decodeImage(const QByteArray& data, int maxPixelSize);

// The size a `size` picture is decoded at for `maxPixelSize`.
QSize boundedPixelSize(QSize size, int maxPixelSize);

} // namespace DesignSystem

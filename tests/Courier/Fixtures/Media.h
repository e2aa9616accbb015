#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace CourierTesting {

// A PNG of one colour.
QByteArray pngBytes(int width, int height, QColor colour);
// A small two-frame GIF.
QByteArray gifBytes();
// The start of an MP4 file: enough for its type to be recognised from the content.
QByteArray movieBytes();
// What the share sheet stores for a picture reached only as an image.
QByteArray jpegBytes(const QImage& image, int quality);

} // namespace CourierTesting

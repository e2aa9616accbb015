/*
 * Builds small in-memory media for the courier tests. The PNG and the JPEG are encoded by Qt's
 * image writers into a buffer, and the GIF and the MP4 start come from fixed bytes.
 */
#include "Courier/Fixtures/Media.h"

#include <QBuffer>
#include <QImageWriter>

namespace CourierTesting {

QByteArray pngBytes(int width, int height, QColor colour)
{
    // RGB32 has no alpha, so every pixel is opaque in the given colour.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is returned after encoding.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray gifBytes()
{
    // 1x1, a global palette of red and blue, a red frame then a blue one, 0.1 s each, looping.
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
        0xff, 0x00, 0x00, 0x00, 0x00, 0xff,
        0x21, 0xff, 0x0b, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00,
        0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00,
        0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
        0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00,
        0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4c, 0x01, 0x00,
        0x3b};
    // sizeof gives the whole array length, because gif is an array and not a pointer.
    return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

QByteArray movieBytes()
{
    // The explicit length is needed because the bytes contain zeros; without it the copy would
    // stop at the first zero.
    QByteArray bytes("\x00\x00\x00\x18"
                     "ftypmp42"
                     "\x00\x00\x00\x00"
                     "mp42isom",
                     24);
    bytes.append("\x00\x00\x00\x08"
                 "free",
                 8);
    return bytes;
}

QByteArray jpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Qt takes a quality from 0 to 100 here.
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

} // namespace CourierTesting

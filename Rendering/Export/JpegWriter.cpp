#include "Rendering/Export/JpegWriter.h"

#include "Rendering/RenderingError.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <memory>

#include <turbojpeg.h>

namespace Rendering {

namespace {

// The JFIF header TurboJPEG writes first, and where its density fields lie.
constexpr qsizetype jfifEnd = 20;
constexpr qsizetype jfifUnits = 13;

// The compressed picture with its density in dots per inch and its colour profile, as picture viewers expect
// them: TurboJPEG writes neither.
QByteArray described(const unsigned char* data, unsigned long size, const QImage& picture)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool hasJfif = bytes.size() > jfifEnd && bytes.startsWith("\xFF\xD8\xFF\xE0") &&
                         bytes.mid(6, 5) == QByteArray("JFIF\0", 5);
    if (!hasJfif)
        return bytes;
    const auto dpi = [](int dotsPerMeter) { return std::clamp(int(std::lround(dotsPerMeter * 0.0254)), 1, 65535); };
    const int x = dpi(picture.dotsPerMeterX()), y = dpi(picture.dotsPerMeterY());
    bytes[jfifUnits] = 1;
    bytes[jfifUnits + 1] = char(x >> 8);
    bytes[jfifUnits + 2] = char(x & 0xFF);
    bytes[jfifUnits + 3] = char(y >> 8);
    bytes[jfifUnits + 4] = char(y & 0xFF);
    const QByteArray profile = picture.colorSpace().isValid() ? picture.colorSpace().iccProfile() : QByteArray();
    // One APP2 segment holds a profile of up to 65519 bytes; sRGB's is a few hundred.
    const QByteArray tag("ICC_PROFILE\0\x01\x01", 14);
    const qsizetype length = 2 + tag.size() + profile.size();
    if (!profile.isEmpty() && length <= 0xFFFF) {
        QByteArray segment("\xFF\xE2");
        segment.append(char(length >> 8)).append(char(length & 0xFF)).append(tag).append(profile);
        bytes.insert(jfifEnd, segment);
    }
    return bytes;
}

} // namespace

void writeJPEG(const QImage& picture, const QUrl& file, double quality)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (path.isEmpty() || picture.isNull())
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
    QFile::remove(path);
    const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.9;
    // JPEG has no alpha channel; fully transparent areas come out black. Opaque 32-bit pixels go in as they are.
    const QImage pixels = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // Blue, green, red, padding in memory: QImage's 32-bit pixels on a little-endian machine. The accurate
    // transform is the one Qt's own writer uses, so pictures come out as they did.
    const bool compressed =
        compressor && tjCompress2(compressor.get(), pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()),
                                  pixels.height(), TJPF_BGRX, &data, &size, TJSAMP_420,
                                  int(std::lround(q * 100)), TJFLAG_ACCURATEDCT) == 0;
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(data, tjFree);
    if (!compressed)
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
    QFile out(path);
    const QByteArray bytes = described(data, size, pixels);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
}

} // namespace Rendering

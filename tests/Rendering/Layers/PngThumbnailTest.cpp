/*
 * Checks that PictureDecoding::thumbnail shrinks PNGs of each colour type while reading them row
 * by row, within two levels of decoding the whole picture and scaling it smoothly. It also checks
 * that pictures the row-by-row reader declines, such as interlaced, profiled, animated or rotated
 * ones, reach the general QImageReader path and come out identical to it. Helpers build PNGs with
 * Qt's writer or with libpng, splice hand-made chunks in after the header, and compare images
 * channel by channel. Damaged and oversized files must give whatever the general reader gives, or
 * nothing at all.
 */
#include "Rendering/Layers/AreaDownscaler.h"
#include "Rendering/Layers/PictureDecoding.h"
#include "Rendering/Layers/PngThumbnail.h"

#include "Rendering/Drawing/DrawingContext.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

using namespace Rendering;

namespace {

// Encodes with Qt's PNG writer into memory; the bytes start with the signature and the IHDR chunk,
// which withChunk relies on.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

// libpng write callback: the io pointer registered by png_set_write_fn is the QByteArray being
// filled, so each block libpng emits is appended to it.
void appendToPng(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// An interlaced RGBA PNG, which the writer above never makes.
QByteArray interlacedPngOf(const QImage& image)
{
    // RGBA8888 stores bytes as R, G, B, A, which is the layout PNG_COLOR_TYPE_RGB_ALPHA at depth 8
    // expects, so the rows go in with PNG_TRANSFORM_IDENTITY.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendToPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The row pointers point into rgba, so rgba must stay alive until png_write_png has finished.
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgba.height(); ++y)
        rows.push_back(const_cast<png_bytep>(rgba.constScanLine(y)));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Builds one PNG chunk: the data length as big-endian, the four-byte type, the data, then a CRC-32
// over type and data only, with the length left out.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray result(4, '\0');
    qToBigEndian(quint32(data.size()), result.data());
    result += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return result + crc;
}

// The PNG with a chunk added right after its header.
QByteArray withChunk(const QByteArray& png, const QByteArray& added)
{
    // The 8 signature bytes plus the IHDR chunk, which is 4 length + 4 type + 13 data + 4 CRC = 25
    // bytes.
    constexpr int headerEnd = 8 + 25;
    return png.left(headerEnd) + added + png.mid(headerEnd);
}

// Smooth gradients under seeded noise, so that both flat areas and single pixels are checked.
QImage sample(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    // A fixed seed makes every run draw the same picture, so failures repeat.
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // seed >> 24 lies in 0..255, so % 64 - 32 gives noise in -32..31.
            const int noise = int(seed >> 24) % 64 - 32;
            const int red = std::clamp(x * 255 / size.width() + noise, 0, 255);
            const int green = std::clamp(y * 255 / size.height() - noise, 0, 255);
            const int blue = std::clamp((x + y) % 256 + noise / 2, 0, 255);
            // Alpha varies across the picture and with the noise, so partial transparency is
            // exercised; values are clamped to 0..255.
            const int alpha = std::clamp(64 + (x * 3 + y) % 192 + noise, 0, 255);
            image.setPixel(x, y, qRgba(red, green, blue, alpha));
        }
    }
    // Indexed pictures get their own 256-entry palette, with every fourth entry opaque and the
    // rest at assorted alphas; each pixel's index is (red + green) % 256 of the ARGB picture.
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgba((i * 37) % 256, (i * 91) % 256, 255 - i, i % 4 == 0 ? 255 : (i * 53) % 256));
        QImage indexed(size, QImage::Format_Indexed8);
        indexed.setColorTable(table);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                indexed.setPixel(x, y, uint((qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y))) % 256));
        return indexed;
    }
    // Every other format is a conversion of the ARGB picture, e.g. to Grayscale16 or RGBA64.
    return image.convertToFormat(format);
}

// The picture decoded whole, premultiplied and then scaled smoothly.
QImage wholeThenScaled(const QByteArray& bytes, QSize size)
{
    const QImage whole = QImage::fromData(bytes, "png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return DrawingContext::normalized(whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// What the general reader makes of the bytes when asked for `size`; null when it reads nothing.
QImage generalReader(const QByteArray& bytes, QSize size)
{
    // Copied because QBuffer needs a non-const array even for reading.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(true);
    // The same allocation limit the code under test uses, so both refuse the same oversized
    // pictures.
    reader.setAllocationLimit(PictureDecoding::allocationLimitMB);
    // A scaled size is requested only when the stored width exceeds the asked width; e.g. the 200
    // × 100 "no shrinking needed" case against 200 × 150 is read at its stored size.
    if (reader.size().isValid() && reader.size().width() > size.width())
        reader.setScaledSize(size);
    const QImage read = reader.read();
    // A null read passes through unchanged, so callers can tell that nothing was read.
    return read.isNull() ? read : DrawingContext::normalized(read);
}

// The largest absolute difference in any channel of any pixel; it walks a's size, so b must be at
// least as large, which callers assert or build to match.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            largest = std::max(largest, d);
        }
    }
    return largest;
}

// Whether the row-by-row reader takes the picture (rather than leaving it to the general reader).
bool shrunkWhileRead(const QByteArray& bytes, int bound)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The bound is square and KeepAspectRatio fits the stored size inside it; e.g. 640 × 480 with
    // bound 320 gives 320 × 240.
    const auto bounded = [bound](QSize stored) { return stored.scaled(bound, bound, Qt::KeepAspectRatio); };
    // Shifting the megabyte limit left by 20 gives bytes; a returned value means the row-by-row
    // path took the picture.
    return PngThumbnail::read(buffer, bounded, qint64(PictureDecoding::allocationLimitMB) << 20).has_value();
}

} // namespace

TEST(PngThumbnail, ShrinksEveryColourTypeAsSmoothScalingOfTheWholePictureWould)
{
    // bound is the square limit passed to the readers, size the result each case expects, and
    // chunks any extra chunks spliced in after the header.
    struct Case {
        const char* name;
        QImage::Format format;
        int bound;
        QSize size;
        QByteArray chunks = {};
    };
    // Each expected size is this one fitted into the bound; e.g. bound 200 gives 200 / 640 =
    // 0.3125 and 480 × 0.3125 = 150.
    const QSize stored(640, 480);
    // The sRGB chunk with the gamma it implies: the colour space every result is in anyway.
    const QByteArray sRgb = chunk("sRGB", QByteArray(1, '\0')) + chunk("gAMA", QByteArray::fromHex("0000B18F"));
    const Case cases[] = {
        {"RGB, halved", QImage::Format_RGB32, 320, {320, 240}},
        {"RGB, by 3.2", QImage::Format_RGB32, 200, {200, 150}},
        {"RGB marked sRGB, by 5", QImage::Format_RGB32, 128, {128, 96}, sRgb},
        {"RGBA with partial alpha, by 6.6", QImage::Format_ARGB32, 97, {97, 73}},
        {"RGBA with partial alpha, by 1.5", QImage::Format_ARGB32, 427, {427, 320}},
        {"palette with transparency, by 4", QImage::Format_Indexed8, 160, {160, 120}},
        {"gray, by 2.5", QImage::Format_Grayscale8, 256, {256, 192}},
        {"16-bit RGBA, by 3", QImage::Format_RGBA64, 213, {213, 160}},
        {"16-bit gray, by 1.1", QImage::Format_Grayscale16, 582, {582, 437}},
        {"down to one pixel", QImage::Format_ARGB32, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no extra chunks, withChunk returns the PNG unchanged.
        const QByteArray png = withChunk(pngOf(sample(stored, c.format)), c.chunks);
        // Asserted first, so that a case the row-by-row reader declines is not silently compared
        // through the general reader instead.
        ASSERT_TRUE(shrunkWhileRead(png, c.bound));
        const std::optional<QImage> shrunk = PictureDecoding::thumbnail(png, c.bound);
        ASSERT_TRUE(shrunk);
        EXPECT_EQ(shrunk->size(), c.size);
        EXPECT_EQ(shrunk->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shrunk->colorSpace(), QColorSpace(QColorSpace::SRgb));
        EXPECT_EQ(shrunk->dotsPerMeterX(), 2835);
        // At most two levels off the whole-then-scaled reference in any channel.
        EXPECT_LE(largestDifference(*shrunk, wholeThenScaled(png, c.size)), 2);
    }
}

TEST(PngThumbnail, AveragesTheAreaEachOutputPixelCovers)
{
    // Three pixels into two: each output pixel covers one and a half of them.
    QImage output(2, 1, QImage::Format_ARGB32_Premultiplied);
    // The downscaler is told the input is 3 × 1 and writes into the 2 × 1 output.
    AreaDownscaler downscaler({3, 1}, output);
    // Three opaque pixels with grey levels 0, 90 and 180, four bytes each; because the colour
    // channels are equal, the channel order does not matter.
    const uchar row[] = {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255};
    downscaler.push(row);
    ASSERT_TRUE(downscaler.complete());
    // The first output pixel takes pixel 0 whole and half of pixel 1: (0 + 0.5 × 90) / 1.5 = 30.
    EXPECT_EQ(qRed(output.pixel(0, 0)), 30);
    // The second takes the other half of pixel 1 and all of pixel 2: (0.5 × 90 + 180) / 1.5 = 150.
    EXPECT_EQ(qRed(output.pixel(1, 0)), 150);
}

TEST(PngThumbnail, PicturesItCannotReadAsTheyAreGoToTheGeneralReaderUnchanged)
{
    const QImage image = sample({400, 300}, QImage::Format_ARGB32);
    // The same pixels tagged Display P3, so the written PNG carries a colour profile of its own.
    QImage displayP3 = image;
    displayP3.setColorSpace(QColorSpace::DisplayP3);
    // EXIF orientation 6 (turned a quarter to the right), big-endian.
    const QByteArray exif = QByteArray::fromHex("4D4D002A00000008000101120003000000010006000000000000");
    const QByteArray gamma = QByteArray::fromHex("000186A0"); // 1.0
    // The white point and primaries of a wide-gamut display, each coordinate × 100000.
    const QByteArray chromaticities =
        QByteArray::fromHex("00007A2600008084" "000109A000007D00" "0000678400010D88" "00003A9800001770");
    struct Case {
        const char* name;
        QByteArray png;
    };
    // Each case has one feature the row-by-row reader is expected to decline.
    const Case cases[] = {
        {"interlaced", interlacedPngOf(image)},
        {"an embedded profile", pngOf(displayP3)},
        {"a gamma of its own", withChunk(pngOf(image), chunk("gAMA", gamma))},
        {"chromaticities of its own", withChunk(pngOf(image), chunk("cHRM", chromaticities))},
        {"an EXIF orientation", withChunk(pngOf(image), chunk("eXIf", exif))},
        {"an animation", withChunk(pngOf(image), chunk("acTL", QByteArray::fromHex("0000000200000000")))},
        {"no shrinking needed", pngOf(image.copy(0, 0, 200, 100))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(shrunkWhileRead(c.png, 200));
        const std::optional<QImage> read = PictureDecoding::thumbnail(c.png, 200);
        // 200 × 150 is what the 400 × 300 pictures fit into under bound 200.
        const QImage general = generalReader(c.png, {200, 150});
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), general.size());
        // The result must be identical, not merely close, because both come from the general
        // reader.
        EXPECT_EQ(largestDifference(*read, general), 0);
    }
}

TEST(PngThumbnail, DamagedPngsGiveWhatTheGeneralReaderGives)
{
    const QByteArray png = pngOf(sample({400, 300}, QImage::Format_RGB32));
    // indexOf finds the first "IDAT" type; adding 4 moves to the start of its data, so firstData -
    // 8 is the start of that chunk's length field.
    const qsizetype firstData = png.indexOf("IDAT") + 4;
    QByteArray badCrc = png;
    // Flipping bits 100 bytes into the pixel data leaves the chunk's stored CRC no longer matching
    // its contents.
    badCrc[firstData + 100] = char(badCrc[firstData + 100] ^ 0x55);
    // The last 12 bytes are the IEND chunk, which carries no data: length, type and CRC only.
    QByteArray noEnd = png.left(png.size() - 12);
    struct Case {
        const char* name;
        QByteArray png;
    };
    const Case cases[] = {
        {"signature only", png.left(8)},
        {"cut in the header", png.left(20)},
        {"cut before the pixels", png.left(firstData - 8)},
        {"cut in the pixels", png.left(firstData + 200)},
        {"cut at the last row", png.left(png.size() - 30)},
        {"no end", noEnd},
        {"a damaged checksum", badCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> read = PictureDecoding::thumbnail(c.png, 200);
        const QImage general = generalReader(c.png, {200, 150});
        // Either both produce a picture or neither does.
        ASSERT_EQ(read.has_value(), !general.isNull());
        if (read) {
            ASSERT_EQ(read->size(), general.size());
            EXPECT_EQ(largestDifference(*read, general), 0);
        }
    }
}

TEST(PngThumbnail, HugeStatedSizesAreRefusedBeforeAnythingIsAllocated)
{
    // A header stating 60000 × 60000 RGBA pixels (13 GiB), then a little data.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(60000), header.data());
    qToBigEndian(quint32(60000), header.data() + 4);
    header[8] = 8;
    // Colour type 6 at depth 8 is RGBA with 4 bytes per pixel: 60000 × 60000 × 4 = 14.4 × 10⁹
    // bytes.
    header[9] = 6;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
                           + chunk("IDAT", QByteArray::fromHex("789c63000000010001")) + chunk("IEND", {});
    // Both the row-by-row reader and thumbnail must give no value.
    EXPECT_FALSE(shrunkWhileRead(png, 1280));
    EXPECT_FALSE(PictureDecoding::thumbnail(png, 1280));
}

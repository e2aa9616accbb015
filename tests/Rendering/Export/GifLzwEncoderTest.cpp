#include "Rendering/Export/GifLzwEncoder.h"

#include "Imaging/GifDecoder.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace Rendering;

namespace {

// A distinct colour for every index, so that a decoded picture names its indices.
QRgb lzwTestColor(int index)
{
    return qRgb(index, 255 - index, (index * 67) % 256);
}

// A one-image GIF around the encoded data, put together by hand so that only the encoder is under test: header,
// screen of the image's size with a table of 2^codeSize colours, image descriptor, code size, the data in
// blocks of up to 255 bytes, trailer.
QByteArray lzwTestGif(int width, int height, int codeSize, const std::vector<std::uint8_t>& codes)
{
    QByteArray gif("GIF89a");
    auto put16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    put16(width);
    put16(height);
    gif.append(char(0x80 | ((codeSize - 1) << 4) | (codeSize - 1)));
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < (1 << codeSize); ++i) {
        const QRgb color = lzwTestColor(i);
        gif.append(char(qRed(color)));
        gif.append(char(qGreen(color)));
        gif.append(char(qBlue(color)));
    }
    gif.append(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append('\0');
    gif.append(char(codeSize));
    for (std::size_t start = 0; start < codes.size(); start += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - start);
        gif.append(char(length));
        gif.append(reinterpret_cast<const char*>(codes.data() + start), qsizetype(length));
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

std::vector<std::uint8_t> giflibIndices(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open the file";
        return {};
    }
    std::vector<std::uint8_t> result;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        result.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    } else {
        ADD_FAILURE() << "giflib cannot read the image: " << gif->Error;
    }
    DGifCloseFile(gif, &error);
    return result;
}

} // namespace

TEST(GifLzwEncoder, RoundTripsThroughBothDecoders)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int codeSize;
        std::function<int(int x, int y)> index;
    };
    QRandomGenerator random(7);
    std::vector<int> noise(400 * 300);
    for (int& n : noise)
        n = int(random.bounded(256));
    const Case cases[] = {
        {"one pixel", 1, 1, 8, [](int, int) { return 200; }},
        {"one colour everywhere", 300, 200, 8, [](int, int) { return 5; }},
        {"odd width, stripes", 37, 23, 8, [](int x, int y) { return (x * 3 + y) % 11; }},
        {"prime sides, gradient", 257, 13, 8, [](int x, int y) { return (x + y * 7) % 256; }},
        // Random indices fill the 4096-entry table every few thousand pixels: dozens of resets.
        {"256-colour noise", 400, 300, 8, [&noise](int x, int y) { return noise[std::size_t(y) * 400 + x]; }},
        {"2-colour noise", 301, 199, 2, [&noise](int x, int y) { return noise[std::size_t(y) * 400 + x] & 1; }},
        {"2-colour checkers", 64, 64, 2, [](int x, int y) { return (x + y) & 1; }},
        {"16-colour noise", 255, 255, 4, [&noise](int x, int y) { return noise[std::size_t(y) * 400 + x] & 15; }},
    };
    TestKit::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> indices(std::size_t(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                indices[std::size_t(y) * c.width + x] = std::uint8_t(c.index(x, y));
        const QByteArray bytes = lzwTestGif(c.width, c.height, c.codeSize, encodeGifLzw(indices, c.codeSize));

        const QString path = folder.filePath(QStringLiteral("lzw.gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(giflibIndices(path) == indices);

        Imaging::GifDecoder decoder(bytes);
        ASSERT_TRUE(decoder.canDecode());
        const std::optional<QImage> picture = decoder.next(QSize(c.width, c.height));
        ASSERT_TRUE(picture.has_value());
        const QImage argb = picture->convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += argb.pixel(x, y) != lzwTestColor(indices[std::size_t(y) * c.width + x]);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GifLzwEncoder, CompressesRunsAndStaysNearOneCodePerPixelOnNoise)
{
    // One colour: each new code covers one pixel more, so 60 000 pixels take a few hundred codes.
    const std::vector<std::uint8_t> flat(60000, 3);
    EXPECT_LT(encodeGifLzw(flat, 8).size(), 700u);
    // Noise cannot be compressed, but 12-bit codes at worst cost 1.5 bytes per pixel.
    QRandomGenerator random(3);
    std::vector<std::uint8_t> noise(60000);
    for (auto& n : noise)
        n = std::uint8_t(random.bounded(256));
    EXPECT_LT(encodeGifLzw(noise, 8).size(), noise.size() * 3 / 2);
}

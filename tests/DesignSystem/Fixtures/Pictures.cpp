#include "DesignSystem/Fixtures/Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gif_lib.h>
#include <vector>

namespace DesignSystemFixtures {

namespace {

int appendBytes(GifFileType* file, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

} // namespace

QByteArray gif(QSize size, const QList<std::optional<int>>& delays)
{
    QByteArray out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, appendBytes, &error);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) % 256)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, size.width(), size.height(), 8, 0, map);
    std::vector<GifPixelType> row(size.width());
    for (int frame = 0; frame < delays.size(); ++frame) {
        if (delays.at(frame)) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.DelayTime = *delays.at(frame);
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        EGifPutImageDesc(file, 0, 0, size.width(), size.height(), false, nullptr);
        std::fill(row.begin(), row.end(), GifPixelType(frame % 256));
        for (int y = 0; y < size.height(); ++y)
            EGifPutLine(file, row.data(), size.width());
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

QByteArray gif(QSize size, int frames, int centiseconds)
{
    return gif(size, QList<std::optional<int>>(frames, centiseconds));
}

QByteArray picture(QSize size, const char* format, QColor colour, QImageIOHandler::Transformations orientation)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(orientation);
    writer.write(image);
    return out;
}

} // namespace DesignSystemFixtures

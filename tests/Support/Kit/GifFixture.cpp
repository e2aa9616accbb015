/*
 * Builds GIF files in memory for decoder tests through giflib. A write callback appends the
 * encoder's output to a QByteArray. Each frame gets an optional graphic control block, an image
 * descriptor and rows of one palette index. Frames marked damaged are corrupted after the file is
 * closed, by overwriting a byte at an offset noted while writing.
 */
#include "Support/Kit/GifFixture.h"

#include <gif_lib.h>
#include <vector>

namespace TestKit {

namespace {

// giflib output callback. UserData is the QByteArray given to EGifOpen, and returning count
// reports every byte as written.
int appendGifBytes(GifFileType* file, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

} // namespace

QColor gifShade(int index)
{
    // For example, index 40 gives (40, 215, 24), since 280 mod 256 is 24.
    return QColor(index, 255 - index, (index * 7) % 256);
}

QByteArray gif(QSize screen, const QList<GifFixtureFrame>& frames, const QList<QColor>& palette)
{
    QByteArray out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, appendGifBytes, &error);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) {
        // Given palette entries fill the first slots, and gifShade fills the rest up to 256.
        const QColor colour = i < palette.size() ? palette.at(i) : gifShade(i);
        colours[size_t(i)] = GifColorType{GifByteType(colour.red()), GifByteType(colour.green()), GifByteType(colour.blue())};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Selects GIF89a, the version that carries graphic control extensions.
    EGifSetGifVersion(file, true);
    // 8 bits of colour resolution and background index 0, with the 256-entry global map.
    EGifPutScreenDesc(file, screen.width(), screen.height(), 8, 0, map);
    QList<qsizetype> damagedAt;
    for (const GifFixtureFrame& frame : frames) {
        if (frame.delay) {
            GraphicsControlBlock control{};
            control.DisposalMode = frame.disposal;
            control.DelayTime = *frame.delay;
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            // A graphic control extension is 4 bytes long.
            EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        // The descriptor is written at once; its 10 bytes are followed by the code size byte.
        const qsizetype descriptor = out.size();
        EGifPutImageDesc(file, frame.rect.x(), frame.rect.y(), frame.rect.width(), frame.rect.height(), false, nullptr);
        if (frame.damaged)
            damagedAt.append(descriptor + 10);
        // One row filled with the frame's index is written again for every line of its rectangle.
        std::vector<GifPixelType> row(size_t(frame.rect.width()), GifPixelType(frame.colour));
        for (int y = 0; y < frame.rect.height(); ++y)
            EGifPutLine(file, row.data(), frame.rect.width());
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    // A code size above 8 bits is refused by every decoder.
    for (qsizetype at : damagedAt)
        out[at] = char(12);
    return out;
}

} // namespace TestKit

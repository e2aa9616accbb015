#include "Rendering/Export/GifWriter.h"

#include "Rendering/RenderingError.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace Rendering {

namespace {

[[noreturn]] void fail()
{
    throw RenderingError::cannotEncode(QStringLiteral("gif"));
}

struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Closes the file however writing ends.
class GifFile {
public:
    explicit GifFile(const QString& path)
    {
        int error = 0;
        m_file = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
        if (!m_file)
            fail();
        EGifSetGifVersion(m_file, true);
    }
    ~GifFile()
    {
        if (m_file) {
            int error = 0;
            EGifCloseFile(m_file, &error);
        }
    }
    GifFileType* get() const { return m_file; }
    void close()
    {
        int error = 0;
        const int result = EGifCloseFile(std::exchange(m_file, nullptr), &error);
        if (result != GIF_OK)
            fail();
    }
    void check(int result) const
    {
        if (result != GIF_OK)
            fail();
    }

private:
    GifFileType* m_file = nullptr;
};

// One frame as the quantizer reads it: non-premultiplied RGBA at the GIF's size. The quantizer keeps a pointer
// to the pixels, so the picture lives as long as the image.
struct QuantizerFrame {
    QImage rgba;
    std::unique_ptr<liq_image, ImageDeleter> image;

    QuantizerFrame(liq_attr* attr, const QImage& picture, QSize size)
    {
        if (picture.isNull())
            fail();
        rgba = (picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                   .convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull() || rgba.bytesPerLine() != size.width() * 4)
            fail();
        image.reset(liq_image_create_rgba(attr, rgba.constBits(), size.width(), size.height(), 0));
        if (!image)
            fail();
    }
};

bool hasTransparency(const QImage& rgba)
{
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (row[x * 4 + 3] != 255)
                return true;
    }
    return false;
}

std::unique_ptr<ColorMapObject, MapDeleter> colorMap(const liq_palette& palette)
{
    int size = 2;
    while (size < int(palette.count))
        size *= 2;
    std::vector<GifColorType> colors(size, GifColorType{0, 0, 0});
    for (unsigned i = 0; i < palette.count; ++i)
        colors[i] = GifColorType{palette.entries[i].r, palette.entries[i].g, palette.entries[i].b};
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(size, colors.data()));
    if (!map)
        fail();
    return map;
}

bool samePalette(const liq_palette& a, const liq_palette& b)
{
    if (a.count != b.count)
        return false;
    for (unsigned i = 0; i < a.count; ++i)
        if (a.entries[i].r != b.entries[i].r || a.entries[i].g != b.entries[i].g || a.entries[i].b != b.entries[i].b
            || a.entries[i].a != b.entries[i].a)
            return false;
    return true;
}

void putLoopForever(const GifFile& gif)
{
    static const char application[] = "NETSCAPE2.0";
    const std::array<GifByteType, 3> loop{1, 0, 0}; // sub-block 1, loop count 0 = forever
    gif.check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
    gif.check(EGifPutExtensionBlock(gif.get(), 11, application));
    gif.check(EGifPutExtensionBlock(gif.get(), int(loop.size()), loop.data()));
    gif.check(EGifPutExtensionTrailer(gif.get()));
}

} // namespace

void writeGIF(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file)
{
    const qsizetype count = std::min(frames.size(), delays.size());
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (count == 0 || path.isEmpty() || frames.first().isNull())
        fail();
    const QSize size = frames.first().size();

    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        fail();
    liq_set_max_colors(attr.get(), 256);
    // Speed 6 keeps the quality of the default (same SSIM on the benchmark clip) at three quarters of its time;
    // from 8 on the palette gets visibly worse.
    liq_set_speed(attr.get(), 6);
    std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
    if (!histogram)
        fail();

    // Two passes over the frames, one frame at a time: the shared palette from all of them, then each frame
    // mapped to it. The quantizer's working copy of a frame is large (floats per channel), so holding every frame
    // at once would cost many times the frames themselves.
    std::vector<bool> hasAlpha(std::size_t(count), false);
    bool anyAlpha = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QuantizerFrame frame(attr.get(), frames[i], size);
        hasAlpha[std::size_t(i)] = hasTransparency(frame.rgba);
        anyAlpha = anyAlpha || hasAlpha[std::size_t(i)];
        if (liq_histogram_add_image(histogram.get(), attr.get(), frame.image.get()) != LIQ_OK)
            fail();
    }

    liq_result* quantized = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK || !quantized)
        fail();
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);
    liq_set_dithering_level(result.get(), 1.0f);

    QFile::remove(path);
    GifFile gif(path);
    std::vector<GifByteType> pixels(std::size_t(size.width()) * size.height());
    liq_palette globalPalette{};
    double elapsed = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QuantizerFrame frame(attr.get(), frames[i], size);
        if (liq_write_remapped_image(result.get(), frame.image.get(), pixels.data(), pixels.size()) != LIQ_OK)
            fail();
        // Remapping refines the palette a little for each frame; frames whose palette drifted carry their own.
        const liq_palette* palette = liq_get_palette(result.get());
        if (!palette)
            fail();
        if (i == 0) {
            globalPalette = *palette;
            const auto map = colorMap(globalPalette);
            gif.check(EGifPutScreenDesc(gif.get(), size.width(), size.height(), 8, 0, map.get()));
            putLoopForever(gif);
        }

        // GIF transparency is one palette entry: the most transparent one, for every pixel mapped to an entry
        // that is less than half opaque. Once any frame has holes every frame names that entry, so that clearing
        // a frame (its disposal) leaves the picture transparent rather than painted with the background colour.
        int transparent = NO_TRANSPARENT_COLOR;
        if (anyAlpha && palette->count > 0) {
            unsigned least = 0;
            for (unsigned e = 1; e < palette->count; ++e)
                if (palette->entries[e].a < palette->entries[least].a)
                    least = e;
            if (palette->entries[least].a < 128) {
                transparent = int(least);
                if (hasAlpha[std::size_t(i)])
                    for (GifByteType& index : pixels)
                        if (palette->entries[index].a < 128)
                            index = GifByteType(least);
            }
        }

        // Delays in centiseconds, rounded on the running total so that long animations keep their pace.
        const double delay = std::isfinite(delays[i]) ? std::max(0.0, delays[i]) : 0.0;
        const long start = std::lround(elapsed * 100);
        elapsed += delay;
        const int centiseconds = int(std::clamp(std::lround(elapsed * 100) - start, 0L, 65535L));

        GraphicsControlBlock control{};
        // Every frame covers the whole picture; once one has holes, each frame is cleared before the next so that
        // the holes show through instead of the frame before.
        control.DisposalMode = anyAlpha ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = centiseconds;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        gif.check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension));

        std::unique_ptr<ColorMapObject, MapDeleter> local;
        if (!samePalette(*palette, globalPalette))
            local = colorMap(*palette);
        gif.check(EGifPutImageDesc(gif.get(), 0, 0, size.width(), size.height(), false, local.get()));
        for (int y = 0; y < size.height(); ++y)
            gif.check(EGifPutLine(gif.get(), pixels.data() + std::size_t(y) * size.width(), size.width()));
    }
    gif.close();
}

} // namespace Rendering

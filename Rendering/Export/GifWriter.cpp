#include "Rendering/Export/GifWriter.h"

#include "Rendering/Export/ColorHistogram.h"
#include "Rendering/Export/GifLzwEncoder.h"
#include "Rendering/Export/PaletteRemapper.h"
#include "Rendering/RenderingError.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <omp.h>
#include <optional>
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

// A frame as the quantizer reads it: non-premultiplied RGBA at the GIF's size, without padding between rows.
QImage quantizerPixels(QImage picture, QSize size)
{
    if (picture.isNull())
        fail();
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // In place when the provider handed over the only reference to a picture of the same depth.
    picture.convertTo(QImage::Format_RGBA8888);
    if (picture.isNull() || picture.bytesPerLine() != size.width() * 4)
        fail();
    return picture;
}

// The quantizer's view of such a frame; it keeps a pointer to the pixels, which must outlive it.
std::unique_ptr<liq_image, ImageDeleter> quantizerImage(liq_attr* attr, const QImage& rgba)
{
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0));
    if (!image)
        fail();
    return image;
}

// The quantizer runs its loops on as many threads as OpenMP offers, and OpenMP's idle threads spin between
// them: most of the CPU time of a remap went to waiting. One thread on the writer's own thread costs a third.
// The setting belongs to the calling thread only (OpenMP gives a thread that is not its own a private copy of
// it on first change), so nothing else in the process is affected. The quantizer also reads it when its speed is
// set: on one thread it skips the per-frame edge maps that only paid off spread over threads, and its output no
// longer depends on the machine's number of cores.
class SingleThreadedQuantizer {
public:
    SingleThreadedQuantizer() : m_previous(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SingleThreadedQuantizer() { omp_set_num_threads(m_previous); }
    SingleThreadedQuantizer(const SingleThreadedQuantizer&) = delete;
    SingleThreadedQuantizer& operator=(const SingleThreadedQuantizer&) = delete;

private:
    int m_previous;
};

// Hands the exact colour counts to the quantizer as it counts pixels itself: 255 for an opaque pixel, 2000 for a
// fully transparent one, and no colour above 17 per pixel of the pictures (a tenth of their weight, which decides
// how much room the large flat areas of a meme get). The same scale matters: its sums are single-precision, so
// much larger counts drown the rare colours (measurably worse palettes). Only when its own cap (17 times the
// first batch's size times the number of colours) or the counts' range would be reached are they scaled down,
// never to nothing.
void addColors(liq_histogram* histogram, liq_attr* attr, const std::vector<ColorHistogram::Entry>& colors)
{
    if (colors.empty())
        fail();
    // The quantizer sizes its table from the first batch squared (an int): batches keep that small and in range.
    constexpr std::size_t batch = 2048;
    std::vector<double> weights(colors.size());
    double pixels = 0;
    for (const auto& color : colors)
        pixels += double(color.count);
    double heaviest = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const bool transparent = colors[i].rgba == 0;
        weights[i] = std::min(double(colors[i].count) * (transparent ? 2000.0 : 255.0), pixels * 17.0);
        heaviest = std::max(heaviest, weights[i]);
    }
    const double first = double(std::min(batch, colors.size()));
    const double top = std::min(17.0 * first * double(colors.size()) * 0.5, 2.0e9);
    const double scale = std::min(1.0, top / heaviest);
    std::vector<liq_histogram_entry> entries;
    entries.reserve(std::min(batch, colors.size()));
    for (std::size_t start = 0; start < colors.size(); start += batch) {
        entries.clear();
        for (std::size_t i = start; i < std::min(colors.size(), start + batch); ++i) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&colors[i].rgba);
            const double count = std::max(1.0, std::round(weights[i] * scale));
            entries.push_back({liq_color{bytes[0], bytes[1], bytes[2], bytes[3]}, unsigned(count)});
        }
        if (liq_histogram_add_colors(histogram, attr, entries.data(), int(entries.size()), 0) != LIQ_OK)
            fail();
    }
}

bool hasTransparency(const QImage& rgba)
{
    const int width = rgba.width();
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < width; ++x)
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

// One image's LZW data in the file's blocks of at most 255 bytes, each after its length, then the empty block
// that ends the image. giflib wrote the code size with the image descriptor and writes the blocks as they are.
void putImageData(const GifFile& gif, const std::vector<std::uint8_t>& codes, int codeSize)
{
    std::array<GifByteType, 256> block{};
    for (std::size_t start = 0; start < codes.size(); start += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - start);
        block[0] = GifByteType(length);
        std::copy_n(codes.begin() + std::ptrdiff_t(start), length, block.begin() + 1);
        gif.check(start == 0 ? EGifPutCode(gif.get(), codeSize, block.data()) : EGifPutCodeNext(gif.get(), block.data()));
    }
    gif.check(EGifPutCodeNext(gif.get(), nullptr));
}

} // namespace

void writeGIF(const FrameProvider& frames, const QList<double>& delays, const QUrl& file)
{
    const qsizetype count = delays.size();
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (count == 0 || path.isEmpty() || !frames)
        fail();

    const SingleThreadedQuantizer singleThreaded;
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
    // mapped to it. Holding every frame (and the quantizer's working copy, floats per channel) would cost many
    // times one frame.
    QSize size;
    std::vector<bool> hasAlpha(std::size_t(count), false);
    bool anyAlpha = false;
    {
        ColorHistogram colors;
        for (qsizetype i = 0; i < count; ++i) {
            QImage picture = frames(i);
            if (i == 0) {
                // The file stores each side in 16 bits: a larger picture would be written with a wrong size.
                if (picture.isNull() || picture.width() > 65535 || picture.height() > 65535)
                    fail();
                size = picture.size();
            }
            const QImage rgba = quantizerPixels(std::move(picture), size);
            hasAlpha[std::size_t(i)] = hasTransparency(rgba);
            anyAlpha = anyAlpha || hasAlpha[std::size_t(i)];
            colors.add(rgba);
        }
        addColors(histogram.get(), attr.get(), colors.entries());
    }

    liq_result* quantized = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK || !quantized)
        fail();
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);
    liq_set_dithering_level(result.get(), 1.0f);

    // Opaque frames are mapped here, several times faster than by the quantizer at the same quality, and exact
    // for colours the palette holds; the quantizer keeps the frames with transparency, which it weighs in.
    std::optional<PaletteRemapper> remapper;
    if (!anyAlpha) {
        const liq_palette* palette = liq_get_palette(result.get());
        if (!palette || palette->count == 0)
            fail();
        QList<QRgb> colors;
        for (unsigned e = 0; e < palette->count; ++e)
            colors.append(qRgb(palette->entries[e].r, palette->entries[e].g, palette->entries[e].b));
        remapper.emplace(colors);
    }

    QFile::remove(path);
    GifFile gif(path);
    std::vector<GifByteType> pixels(std::size_t(size.width()) * size.height());
    liq_palette globalPalette{};
    std::unique_ptr<ColorMapObject, MapDeleter> globalMap;
    double elapsed = 0;
    for (qsizetype i = 0; i < count; ++i) {
        {
            const QImage rgba = quantizerPixels(frames(i), size);
            if (remapper) {
                remapper->remap(rgba, pixels);
            } else {
                const auto image = quantizerImage(attr.get(), rgba);
                if (liq_write_remapped_image(result.get(), image.get(), pixels.data(), pixels.size()) != LIQ_OK)
                    fail();
            }
        }
        // The quantizer's remapping may refine the palette for a frame; frames whose palette differs carry their
        // own.
        const liq_palette* palette = liq_get_palette(result.get());
        if (!palette)
            fail();
        if (i == 0) {
            globalPalette = *palette;
            globalMap = colorMap(globalPalette);
            gif.check(EGifPutScreenDesc(gif.get(), size.width(), size.height(), 8, 0, globalMap.get()));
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
        // giflib wrote this code size: the colour table's bits, at least 2.
        const int codeSize = std::max(2, (local ? local : globalMap)->BitsPerPixel);
        putImageData(gif, encodeGifLzw(pixels, codeSize), codeSize);
    }
    gif.close();
}

void writeGIF(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file)
{
    const qsizetype count = std::min(frames.size(), delays.size());
    writeGIF(listedFrames(frames), delays.first(count), file);
}

} // namespace Rendering

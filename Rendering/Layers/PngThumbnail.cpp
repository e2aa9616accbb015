#include "Rendering/Layers/PngThumbnail.h"

#include "Rendering/Layers/AreaDownscaler.h"

#include <QIODevice>
#include <QScopeGuard>
#include <png.h>
#include <vector>

namespace Rendering::PngThumbnail {

namespace {

// libpng reports errors by jumping back to the function that set the jump: that function, and every frame the
// jump leaves, holds only plain data, so nothing with a destructor is skipped. Objects with destructors live in
// read() and are handed down by pointer.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    QIODevice* device = nullptr;
    bool animated = false;
};

void pngThumbnailFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngThumbnailWarned(png_structp, png_const_charp)
{
}

void pngThumbnailInput(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<PngRead*>(png_get_io_ptr(png));
    if (state->device->read(reinterpret_cast<char*>(out), qint64(length)) != qint64(length))
        png_error(png, "truncated");
}

// Chunks libpng does not know: the animation chunks mark a picture whose first frame may not be its default
// picture. Every unknown chunk is then left to libpng's usual handling.
int pngThumbnailChunk(png_structp png, png_unknown_chunkp chunk)
{
    auto* state = static_cast<PngRead*>(png_get_user_chunk_ptr(png));
    const auto* name = reinterpret_cast<const char*>(chunk->name);
    if (qstrncmp(name, "acTL", 4) == 0 || qstrncmp(name, "fcTL", 4) == 0 || qstrncmp(name, "fdAT", 4) == 0)
        state->animated = true;
    return 0;
}

bool pngThumbnailPlain(png_structp png, png_infop info)
{
    if (png_get_valid(png, info, PNG_INFO_iCCP) || png_get_valid(png, info, PNG_INFO_eXIf))
        return false;
    // A gamma or chromaticities of its own, without the sRGB chunk (which libpng reports with the gamma and
    // chromaticities it implies), make a colour space of its own.
    return png_get_valid(png, info, PNG_INFO_sRGB)
           || (!png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_cHRM));
}

// Reads the header; the stored size, or an empty one when the picture is left to the general reader.
QSize pngThumbnailHeader(PngRead& state)
{
    if (setjmp(png_jmpbuf(state.png)))
        return QSize();
    png_set_read_fn(state.png, &state, pngThumbnailInput);
    png_set_read_user_chunk_fn(state.png, &state, pngThumbnailChunk);
    png_read_info(state.png, state.info);
    if (state.animated || !pngThumbnailPlain(state.png, state.info)
        || png_get_interlace_type(state.png, state.info) != PNG_INTERLACE_NONE)
        return QSize();
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    // libpng's own limits keep both sides far below INT_MAX.
    return QSize(int(width), int(height));
}

// Every row as 8-bit RGBA, premultiplied and handed to the downscaler; then the rest of the file, so that damage
// after the pixels is found as the general reader would find it.
bool pngThumbnailRows(PngRead& state, png_bytep row, AreaDownscaler* downscaler, int height)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    const bool opaque = (png_get_color_type(state.png, state.info) & PNG_COLOR_MASK_ALPHA) == 0
                        && !png_get_valid(state.png, state.info, PNG_INFO_tRNS);
    png_set_expand(state.png);
    png_set_scale_16(state.png);
    png_set_gray_to_rgb(state.png);
    png_set_add_alpha(state.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(state.png, state.info);
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    if (png_get_rowbytes(state.png, state.info) != std::size_t(width) * 4)
        return false;
    for (int y = 0; y < height; ++y) {
        png_read_row(state.png, row, nullptr);
        // Rounded as Qt premultiplies, so that the result matches its pictures.
        for (png_uint_32 x = 0; !opaque && x < width; ++x) {
            const png_bytep pixel = row + std::size_t(x) * 4;
            const unsigned alpha = pixel[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned t = pixel[c] * alpha + 128;
                pixel[c] = png_byte((t + (t >> 8)) >> 8);
            }
        }
        downscaler->push(row);
    }
    png_read_end(state.png, state.endInfo);
    return !state.animated && pngThumbnailPlain(state.png, state.endInfo);
}

} // namespace

std::optional<QImage> read(QIODevice& source, const std::function<QSize(QSize)>& outputSize, qint64 byteLimit)
{
    if (!source.peek(8).startsWith("\x89PNG\r\n\x1a\n"))
        return std::nullopt;
    PngRead state;
    state.device = &source;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngThumbnailFailed, pngThumbnailWarned);
    if (!state.png)
        return std::nullopt;
    state.info = png_create_info_struct(state.png);
    state.endInfo = png_create_info_struct(state.png);
    const auto release = qScopeGuard([&state] { png_destroy_read_struct(&state.png, &state.info, &state.endInfo); });
    if (!state.info || !state.endInfo)
        return std::nullopt;

    const QSize stored = pngThumbnailHeader(state);
    if (stored.isEmpty() || qint64(stored.width()) * stored.height() * 4 > byteLimit)
        return std::nullopt;
    const QSize size = outputSize(stored);
    if (size == stored || size.isEmpty() || size.width() > stored.width() || size.height() > stored.height())
        return std::nullopt;
    QImage output(size, QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return std::nullopt;
    std::vector<png_byte> row(std::size_t(stored.width()) * 4);
    AreaDownscaler downscaler(stored, output);
    if (!pngThumbnailRows(state, row.data(), &downscaler, stored.height())
        || !downscaler.complete())
        return std::nullopt;
    return output;
}

} // namespace Rendering::PngThumbnail

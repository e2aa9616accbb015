/*
 * Runs a meme effect on a picture converted to non-premultiplied float RGBA. Each filter rewrites
 * the pixels in place through Canvas::forEach, which visits them row by row, top to bottom. Most
 * filters clamp each channel to 0…1 through setRGB. The sharpening and comic filters work on a
 * separate luminance plane that GaussianBlur softens. apply chooses the filters, scales their
 * parameters by the picture's larger side, and converts the result back into the renderer's bitmap
 * format.
 */
#include "Rendering/Effects/EffectFilter.h"

#include "Rendering/Drawing/DrawingContext.h"
#include "Rendering/Effects/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Rendering::EffectFilter {

namespace {

// Matches the memory layout of one Format_RGBA32FPx4 pixel, four floats in order, which lets row()
// reinterpret a scan line as an array of these.
struct Pixel {
    float r, g, b, a;
};

// A picture as non-premultiplied float pixels, row by row.
class Canvas {
public:
    explicit Canvas(const QImage& picture)
        : m_image(picture.convertToFormat(QImage::Format_RGBA32FPx4))
    {
    }
    // True when the float conversion failed, for example when memory runs out.
    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int maxSide() const { return std::max(width(), height()); }
    Pixel* row(int y) { return reinterpret_cast<Pixel*>(m_image.scanLine(y)); }

    template<typename F>
    void forEach(F&& f)
    {
        for (int y = 0; y < height(); ++y) {
            Pixel* p = row(y);
            for (int x = 0; x < width(); ++x)
                f(p[x], x, y);
        }
    }

    QImage picture() const { return m_image; }

private:
    QImage m_image;
};

float unit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float luma(const Pixel& p)
{
    // Rec. 709 weights, applied to the gamma-encoded values as they are stored.
    return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
}

void setRGB(Pixel& p, float r, float g, float b)
{
    p.r = unit(r);
    p.g = unit(g);
    p.b = unit(b);
}

std::vector<float> lumaPlane(Canvas& canvas)
{
    std::vector<float> plane(std::size_t(canvas.width()) * canvas.height());
    canvas.forEach([&](Pixel& p, int x, int y) { plane[std::size_t(y) * canvas.width() + x] = luma(p); });
    return plane;
}

void colorControls(Canvas& canvas, float saturation, float contrast, float brightness)
{
    canvas.forEach([&](Pixel& p, int, int) {
        const float l = luma(p);
        float c[3] = {p.r, p.g, p.b};
        for (float& v : c) {
            // With deepFried's numbers, a channel of 0.6 whose luma is 0.5 becomes 0.78 after
            // saturation. Contrast makes it 0.976 and brightness 1.036, which setRGB clamps to 1.
            v = l + (v - l) * saturation;
            v = (v - 0.5f) * contrast + 0.5f;
            v += brightness;
        }
        setRGB(p, c[0], c[1], c[2]);
    });
}

void sharpenLuminance(Canvas& canvas, float sharpness, float radius)
{
    // Unsharp masking on luminance. The same delta goes to all three channels, which sharpens
    // brightness without shifting colour.
    const std::vector<float> sharp = lumaPlane(canvas);
    std::vector<float> blurred = sharp;
    // The radius is used directly as the Gaussian's sigma. A 1200-pixel side with deepFried gives
    // sigma 4.
    gaussianBlur(blurred, canvas.width(), canvas.height(), radius);
    canvas.forEach([&](Pixel& p, int x, int y) {
        const std::size_t at = std::size_t(y) * canvas.width() + x;
        const float delta = sharpness * (sharp[at] - blurred[at]);
        setRGB(p, p.r + delta, p.g + delta, p.b + delta);
    });
}

void posterize(Canvas& canvas, float levels)
{
    // With 9 levels there are 8 steps. A value of 0.3 rounds to 2/8 = 0.25.
    const float steps = levels - 1;
    canvas.forEach([&](Pixel& p, int, int) {
        setRGB(p, std::round(p.r * steps) / steps, std::round(p.g * steps) / steps, std::round(p.b * steps) / steps);
    });
}

void noir(Canvas& canvas)
{
    canvas.forEach([](Pixel& p, int, int) {
        const float l = unit(luma(p));
        // A smoothstep curve, blended 60 % into the plain luma. For example, l = 0.25 gives a
        // curve value of 0.15625 and an output of about 0.194.
        const float curve = l * l * (3 - 2 * l);
        const float v = l + 0.6f * (curve - l);
        setRGB(p, v, v, v);
    });
}

void sepia(Canvas& canvas, float intensity)
{
    canvas.forEach([&](Pixel& p, int, int) {
        const float r = 0.393f * p.r + 0.769f * p.g + 0.189f * p.b;
        const float g = 0.349f * p.r + 0.686f * p.g + 0.168f * p.b;
        // Each sepia channel is clamped before being mixed with the original by `intensity`, so
        // values that overshoot 1 do not push the mix past white.
        const float b = 0.272f * p.r + 0.534f * p.g + 0.131f * p.b;
        setRGB(p, p.r + (unit(r) - p.r) * intensity, p.g + (unit(g) - p.g) * intensity,
               p.b + (unit(b) - p.b) * intensity);
    });
}

// Darkens with the square of the distance from the centre, measured in `radius` units.
void vignette(Canvas& canvas, float intensity, float radius)
{
    const float cx = canvas.width() / 2.0f;
    const float cy = canvas.height() / 2.0f;
    canvas.forEach([&](Pixel& p, int x, int y) {
        const float dx = (x + 0.5f - cx) / radius;
        const float dy = (y + 0.5f - cy) / radius;
        // For a 1000 × 1000 picture with radius 500, a corner has dx² + dy² ≈ 2, so the factor is
        // 1 − 1.1 × 0.3 × 2 = 0.34. The centre keeps a factor of 1.
        const float factor = unit(1 - intensity * 0.3f * (dx * dx + dy * dy));
        setRGB(p, p.r * factor, p.g * factor, p.b * factor);
    });
}

void comic(Canvas& canvas)
{
    const int w = canvas.width();
    const int h = canvas.height();
    std::vector<float> plane = lumaPlane(canvas);
    // The edge detector reads this blurred copy, so fine noise does not turn into lines. Sigma is
    // at least 0.7 and grows with the picture's size.
    gaussianBlur(plane, w, h, std::max(0.7, canvas.maxSide() / 600.0));
    const auto at = [&](int x, int y) {
        // Coordinates outside the picture are clamped, so the Sobel kernel repeats the border
        // pixels.
        return plane[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    const float cell = std::max(4.0f, canvas.maxSide() / 120.0f);
    const float diagonal = float(std::numbers::sqrt2 / 2);
    canvas.forEach([&](Pixel& p, int x, int y) {
        // Colours flattened to four levels with a little more saturation.
        const float l = luma(p);
        float c[3] = {p.r, p.g, p.b};
        for (float& v : c)
            v = std::round(unit(l + (v - l) * 1.4f) * 3) / 3;
        // Halftone dots on a 45-degree grid; darker areas get larger dots.
        const float u = (x + y) * diagonal / cell;
        const float v = (x - y) * diagonal / cell;
        // du and dv are the offsets from the centre of the current cell, each between −0.5 and
        // 0.5, in grid coordinates rotated by 45 degrees.
        const float du = u - std::floor(u) - 0.5f;
        const float dv = v - std::floor(v) - 0.5f;
        const float dot = std::sqrt(du * du + dv * dv);
        // Black gets a dot of radius 0.55 cells, which overlaps its neighbours. White gets radius
        // 0, meaning no dots at all.
        const float dotRadius = 0.55f * std::sqrt(unit(1 - l));
        const float ink = dot < dotRadius ? 0.55f : 1.0f;
        // Sobel edges of the softened luminance become dark lines.
        const float gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y)
                         - at(x - 1, y + 1);
        const float gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1)
                         - at(x + 1, y - 1);
        const float edge = std::sqrt(gx * gx + gy * gy);
        // Edge strength is ramped smoothly: below 0.15 the pixel is untouched, and at 0.35 or more
        // it becomes black.
        const float t = unit((edge - 0.15f) / 0.2f);
        const float line = 1 - t * t * (3 - 2 * t);
        setRGB(p, c[0] * ink * line, c[1] * ink * line, c[2] * ink * line);
    });
}

// Blocks of `scale` pixels counted from the bottom-left corner; each takes the average colour of its pixels.
void pixellate(Canvas& canvas, double scale)
{
    const int w = canvas.width();
    const int h = canvas.height();
    const auto blockX = [&](int x) { return int(std::floor(x / scale)); };
    // Rows are counted from the bottom, so a partial block lands at the top. With h = 100 and
    // scale 48, rows 52–99 form block 0 and rows 4–51 form block 1. Rows 0–3 form block 2.
    const auto blockY = [&](int y) { return int(std::floor((h - 1 - y) / scale)); };
    const int columns = blockX(w - 1) + 1;
    const int rows = blockY(0) + 1;
    // Five sums per block: the premultiplied red, green and blue, the alpha, and the pixel count.
    std::vector<double> sums(std::size_t(columns) * rows * 5, 0.0);
    canvas.forEach([&](Pixel& p, int x, int y) {
        double* s = &sums[(std::size_t(blockY(y)) * columns + blockX(x)) * 5];
        // Averaged premultiplied, so transparent pixels do not tint their block.
        s[0] += double(p.r) * p.a;
        s[1] += double(p.g) * p.a;
        s[2] += double(p.b) * p.a;
        s[3] += p.a;
        s[4] += 1;
    });
    canvas.forEach([&](Pixel& p, int x, int y) {
        const double* s = &sums[(std::size_t(blockY(y)) * columns + blockX(x)) * 5];
        // Alpha becomes the block's mean alpha over all of its pixels, transparent ones included.
        const double alpha = s[3] / s[4];
        // A fully transparent block keeps each pixel's own colour, since there is no colour weight
        // to divide by.
        if (s[3] > 0)
            setRGB(p, float(s[0] / s[3]), float(s[1] / s[3]), float(s[2] / s[3]));
        p.a = float(alpha);
    });
}

void invert(Canvas& canvas)
{
    // Alpha is left untouched, so transparent areas stay transparent.
    canvas.forEach([](Pixel& p, int, int) { setRGB(p, 1 - p.r, 1 - p.g, 1 - p.b); });
}

} // namespace

QImage apply(std::optional<Domain::MemeEffect> effect, const QImage& picture)
{
    // The same QImage comes back without any conversion.
    if (!effect || picture.isNull())
        return picture;
    Canvas canvas(picture);
    if (canvas.isNull())
        return picture;
    const double maxSide = canvas.maxSide();
    switch (*effect) {
    case Domain::MemeEffect::deepFried:
        colorControls(canvas, 2.8f, 1.7f, 0.06f);
        sharpenLuminance(canvas, 2.0f, float(maxSide / 300));
        posterize(canvas, 9);
        break;
    case Domain::MemeEffect::noir:
        noir(canvas);
        break;
    case Domain::MemeEffect::vintage:
        sepia(canvas, 0.85f);
        vignette(canvas, 1.1f, float(maxSide * 0.5));
        break;
    case Domain::MemeEffect::comic:
        comic(canvas);
        break;
    case Domain::MemeEffect::pixel:
        pixellate(canvas, float(std::max(2.0, maxSide / 48)));
        break;
    case Domain::MemeEffect::inverted:
        invert(canvas);
        break;
    }
    // The result is brought back to premultiplied sRGB at 72 dpi. If that fails, the unfiltered
    // picture is returned.
    const QImage result = DrawingContext::normalized(canvas.picture());
    return result.isNull() ? picture : result;
}

} // namespace Rendering::EffectFilter

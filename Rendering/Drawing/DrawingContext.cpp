/*
 * Makes the bitmaps and the text-measuring device that rendering draws on, all at 72 dpi in sRGB.
 * normalized brings outside pictures into the same format, profile and resolution. bitmapOfFormat
 * is the only path to a new bitmap, so every bitmap gets the same size checks and the same
 * description.
 */
#include "Rendering/Drawing/DrawingContext.h"

#include <QColorSpace>
#include <cmath>

namespace Rendering::DrawingContext {

namespace {
// 72 / 0.0254 is 2834.6…, which rounds to 2835 dots per meter.
constexpr int dotsPerMeter = int(dotsPerInch / 0.0254 + 0.5);

void describe(QImage& image)
{
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Only a missing profile is replaced. A valid profile is left for normalized to convert.
    if (!image.colorSpace().isValid())
        image.setColorSpace(QColorSpace::SRgb);
}

std::optional<QImage> bitmapOfFormat(double width, double height, QImage::Format format)
{
    // Checked before any conversion to an integer: NaN, infinities and absurd sizes never reach one.
    if (!std::isfinite(width) || !std::isfinite(height) || width > maxDimension || height > maxDimension)
        return std::nullopt;
    // Sizes round up and never drop below one pixel: 10.3 × 0.2 becomes 11 × 1.
    const int w = std::max(1, int(std::ceil(width)));
    const int h = std::max(1, int(std::ceil(height)));
    QImage image(w, h, format);
    // QImage gives a null image when the memory cannot be allocated.
    if (image.isNull())
        return std::nullopt;
    describe(image);
    return image;
}
} // namespace

std::optional<QImage> makeBitmap(double width, double height)
{
    std::optional<QImage> image = bitmapOfFormat(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so transparency has to be painted in.
    if (image)
        image->fill(Qt::transparent);
    return image;
}

std::optional<QImage> makeOpaqueBitmap(double width, double height)
{
    return bitmapOfFormat(width, height, QImage::Format_RGB32);
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

const QPaintDevice* layoutDevice()
{
    // Built once, on the first call, and shared by every later caller.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        describe(image);
        return image;
    }();
    return &device;
}

QImage normalized(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied
                       ? picture
                       : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pictures with their own colour profile are brought into sRGB, the space every bitmap is drawn in.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    // The picture is touched only when something differs, so a picture that is already right comes
    // back unchanged.
    if (image.dotsPerMeterX() != dotsPerMeter || image.dotsPerMeterY() != dotsPerMeter || !image.colorSpace().isValid())
        describe(image);
    return image;
}

} // namespace Rendering::DrawingContext

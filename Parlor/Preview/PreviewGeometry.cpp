/*
 * Computes the preview's geometry as free functions. pictureSize fits the template's ratio into
 * the offered space, and layout wraps that size as a renderer layout with no band. lines walks the
 * text layers, picks what each one shows, asks a Measure for its height and then places it.
 * rendererMeasure adapts the pixel-based caption renderer to points. droppedCenter and movedCenter
 * turn a drag or a move step into a fraction of the picture height.
 */
#include "Parlor/Preview/PreviewGeometry.h"

#include "Rendering/Captions/CaptionRenderer.h"
#include "Support/Text/Trimming.h"

#include <algorithm>
#include <cmath>

namespace Parlor {

double PreviewLine::frameHeight() const
{
    // A blank or tiny caption still gets a usable frame: a measured 10 gives 24, a measured 40
    // stays 40.
    return std::max(measuredHeight, PreviewGeometry::minimumLineHeight);
}

namespace PreviewGeometry {

namespace {

// Negative and NaN lengths count as no room at all; an unbounded one stays unbounded.
double room(double value)
{
    return value > 0 ? value : 0;
}

// Only finite values come back, so a NaN or infinite result of a division reaches the caller as
// none rather than as a position.
std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QSizeF pictureSize(const std::optional<Domain::PixelSize>& pixelSize, QSizeF offered)
{
    double ratio = 1;
    // The height is raised to at least 1 so it never divides by zero; 1200×600 gives ratio 2.
    if (pixelSize && pixelSize->width > 0)
        ratio = double(pixelSize->width) / double(std::max<qint64>(pixelSize->height, 1));
    const double width = room(offered.width());
    // An unbounded height (a scrolling column) is capped like any other.
    const double height = std::min(room(offered.height()), maximumHeight);
    // Offered 400 wide with unbounded height caps at 280: ratio 2 gives min(400, 560) = 400, so
    // 400×200; ratio 0.5 gives min(400, 140) = 140, so 140×280.
    const double shownWidth = std::min(width, height * ratio);
    return QSizeF(shownWidth, shownWidth / ratio);
}

Rendering::MemeLayout layout(QSizeF picture)
{
    return Rendering::MemeLayout{picture, QRectF(QPointF(0, 0), picture), std::nullopt};
}

Measure rendererMeasure(double scale)
{
    // A non-finite or non-positive scale falls back to 1, so widths are never multiplied by zero
    // and heights never divided by it.
    const double pixelsPerPoint = std::isfinite(scale) && scale > 0 ? scale : 1;
    return [pixelsPerPoint](const QString& text, const Domain::TextStyle& style, double width,
                            std::optional<double> maxHeight, double pictureWidth) {
        std::optional<double> limit;
        if (maxHeight)
            limit = *maxHeight * pixelsPerPoint;
        const Rendering::CaptionImage caption =
            Rendering::CaptionRenderer::render(text, style, width * pixelsPerPoint, limit, pictureWidth * pixelsPerPoint);
        return caption.size.height() / pixelsPerPoint;
    };
}

QList<PreviewLine> lines(const QList<Domain::MemeLayer>& layers, const QStringList& placeholders, QSizeF picture,
                         const Measure& measure)
{
    const Rendering::MemeLayout geometry = layout(picture);
    QList<PreviewLine> result;
    // Counts text layers only, so placeholders pair with caption lines, not with positions among
    // all layers.
    int index = 0;
    for (const Domain::MemeLayer& layer : layers) {
        const auto* caption = layer.content.asText();
        if (!caption)
            continue;
        PreviewLine line;
        line.index = index;
        line.layerId = layer.id;
        line.style = caption->style;
        if (!Support::Text::isBlank(caption->text))
            line.shownText = caption->text;
        else if (index < placeholders.size())
            line.shownText = placeholders[index];
        else
            line.shownText = QStringLiteral(" ");
        // Only text identical to the caption is fully opaque; a placeholder or the space fallback
        // gets placeholderOpacity.
        line.opacity = line.shownText == caption->text ? 1 : placeholderOpacity;

        // A freely placed line takes its centre and width from its transform and is measured
        // without a height limit.
        if (const auto* free = layer.placement.asFree()) {
            const Rendering::LayerPlacement placement = geometry.placement(free->transform);
            line.center = placement.center;
            line.width = placement.width;
            line.measuredHeight = measure(line.shownText, line.style, line.width, std::nullopt, picture.width());
        } else {
            // The height is measured before frame(), which sizes the box from it; when frame gives
            // none, the empty rect puts the line at the origin with zero width.
            const double limit = geometry.captionMaxHeight();
            line.maxHeight = limit;
            line.measuredHeight =
                measure(line.shownText, line.style, geometry.captionWidth(), limit, picture.width());
            const QRectF box = geometry.frame(layer.placement, line.measuredHeight).value_or(QRectF());
            line.center = box.center();
            line.width = box.width();
        }
        result.append(line);
        ++index;
    }
    return result;
}

std::optional<double> droppedCenter(double centerY, double translation, double pictureHeight)
{
    // A line at 100 dragged 40 down on a 280-point picture lands at 140 / 280 = 0.5.
    return finite((centerY + translation) / std::max(pictureHeight, 1.0));
}

std::optional<double> movedCenter(double centerY, double pictureHeight, Move move)
{
    // With centre 140 on a 280-point picture the step is 28, so up gives 112 / 280 = 0.4.
    const double step = moveStep * pictureHeight;
    const double moved = move == Move::up ? centerY - step : centerY + step;
    // A picture not yet laid out (no height) must not turn into a division by zero.
    return finite(moved / std::max(pictureHeight, 1.0));
}

} // namespace PreviewGeometry
} // namespace Parlor

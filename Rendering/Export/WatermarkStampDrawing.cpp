/*
 * Draws the watermark badge. forWidth scales the stamp's fractions to the picture width and
 * applies their floors. layOutStamp measures the text and centres the text box and the badge on
 * the origin. shadowOf renders the same shapes into a separate bitmap, blurs their coverage and
 * recolours it black. drawWatermarkStamp moves the painter to the rectangle's centre, turns it,
 * and draws the shadow and then the shapes, so one rotation applies to both.
 */
#include "Rendering/Export/WatermarkStampDrawing.h"

#include "Domain/Memes/WatermarkStamp.h"
#include "Rendering/Captions/CaptionRenderer.h"
#include "Rendering/Drawing/DrawingContext.h"
#include "Rendering/Effects/GaussianBlur.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Rendering {

using Domain::WatermarkStamp;

WatermarkStampMeasures WatermarkStampMeasures::forWidth(double width)
{
    WatermarkStampMeasures m;
    // Narrow pictures keep a readable 12-point font and a 1.5-pixel outline, whatever the fraction
    // gives.
    m.fontSize = std::max(12.0, WatermarkStamp::fontSize * width);
    m.lineWidth = std::max(1.5, WatermarkStamp::lineWidth * width);
    m.horizontalPadding = WatermarkStamp::horizontalPadding * width;
    m.verticalPadding = WatermarkStamp::verticalPadding * width;
    m.cornerRadius = WatermarkStamp::cornerRadius * width;
    // The blur follows the font size, and shadowOf uses half of it as the Gaussian sigma.
    m.shadowBlur = m.fontSize * 0.25;
    return m;
}

namespace {

struct Stamp {
    CaptionText text;
    QPointF textOrigin; // top-left of the text line
    QRectF badge;
    WatermarkStampMeasures measures;
};

Stamp layOutStamp(double width)
{
    const WatermarkStampMeasures m = WatermarkStampMeasures::forWidth(width);
    Domain::TextStyle style;
    style.font = {QString::fromLatin1(WatermarkStamp::fontName), QString::fromLatin1(WatermarkStamp::fontName)};
    style.fill = {1, 1, 1, WatermarkStamp::opacity};
    style.outline = std::nullopt;
    style.alignment = Domain::CaptionAlignment::center;
    style.allCaps = false;
    const CaptionAttributes attributes = CaptionRenderer::attributedString(WatermarkStamp::text(), style, m.fontSize);
    const CaptionRenderer::LineMetrics line = CaptionRenderer::measureLine(attributes);
    // The box spans the full ascent and descent, so the badge's vertical padding is measured from
    // the glyph extremes.
    const double boxHeight = line.ascent + line.descent;
    // The glyph box (typographic width × ascent + descent) is centred on the origin; the badge surrounds it.
    const QRectF textBox(-line.width / 2, -boxHeight / 2, line.width, boxHeight);
    const QRectF badge = textBox.adjusted(-m.horizontalPadding, -m.verticalPadding, m.horizontalPadding,
                                          m.verticalPadding);
    // The text is drawn from the box's top-left corner, which sits centred on the origin.
    return {CaptionText(attributes, std::nullopt), textBox.topLeft(), badge, m};
}

// The visible stamp and the shadow's coverage come from this one function, so the shadow matches
// the shapes exactly.
void drawStampShapes(QPainter& painter, const Stamp& stamp)
{
    QPen pen(QColor::fromRgbF(1, 1, 1, float(WatermarkStamp::opacity)), stamp.measures.lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(stamp.badge, stamp.measures.cornerRadius, stamp.measures.cornerRadius);
    stamp.text.draw(painter, stamp.textOrigin);
}

// The stamp's shadow, drawn unturned around the origin: its shapes' coverage, blurred, in black.
std::optional<QImage> shadowOf(const Stamp& stamp, QPointF* offset)
{
    const double sigma = stamp.measures.shadowBlur / 2;
    // The blur tail of three sigma, plus the stroke that reaches past the badge edge, stays inside
    // the bitmap. For example, fontSize 45 and lineWidth 2 give sigma 5.625 and margin
    // ceil(18.875) + 1 = 20.
    const double margin = std::ceil(3 * sigma + stamp.measures.lineWidth) + 1;
    const QRectF area = stamp.badge.adjusted(-margin, -margin, margin, margin);
    std::optional<QImage> layer = DrawingContext::makeBitmap(area.width(), area.height());
    // When no bitmap can be made, the stamp is drawn without a shadow.
    if (!layer)
        return std::nullopt;
    {
        QPainter painter(&*layer);
        DrawingContext::prepare(painter);
        // This maps the area's top-left corner onto the bitmap's origin, so the centred shapes
        // land inside it.
        painter.translate(-area.topLeft());
        drawStampShapes(painter, stamp);
    }
    const int w = layer->width(), h = layer->height();
    // Only the coverage is blurred, so the colour of the drawn shapes does not matter to the
    // shadow.
    std::vector<float> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(layer->constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] = qAlpha(row[x]) / 255.0f;
    }
    gaussianBlur(alpha, w, h, sigma);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(layer->scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The blurred coverage is scaled by the shadow opacity and clamped, since the blur
            // result is not kept within [0, 1].
            const float a = std::clamp(alpha[std::size_t(y) * w + x] * float(WatermarkStamp::shadowOpacity), 0.f, 1.f);
            row[x] = qRgba(0, 0, 0, int(std::lround(a * 255)));
        }
    }
    *offset = area.topLeft();
    return layer;
}

} // namespace

void drawWatermarkStamp(QPainter& painter, const QRectF& around)
{
    // The measures follow the rectangle's width only.
    const Stamp stamp = layOutStamp(around.width());
    painter.save();
    DrawingContext::prepare(painter);
    painter.translate(around.center());
    // QPainter turns clockwise for positive angles with y pointing down; the stamp's -12 degrees therefore turn
    // it counter-clockwise on the picture.
    painter.rotate(WatermarkStamp::degrees);
    QPointF offset;
    // The offset returns the bitmap's place in the same unturned frame as the shapes.
    if (const std::optional<QImage> shadow = shadowOf(stamp, &offset))
        painter.drawImage(offset, *shadow);
    // The shapes are drawn after the shadow so that the shadow lies beneath them.
    drawStampShapes(painter, stamp);
    // This undoes the preparation, translation and rotation for the painter's later users.
    painter.restore();
}

} // namespace Rendering

#include "SelectionOutline.h"

#include "Rendering/Effects/GaussianBlur.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Parlor {

SelectionOutline::SelectionOutline(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void SelectionOutline::paint(QPainter* painter)
{
    // Inside the edge: the stroke's centre line runs half a width in.
    const double inset = lineWidth / 2;
    const QRectF edge = boundingRect().adjusted(inset, inset, -inset, -inset);
    if (edge.width() <= 0 || edge.height() <= 0)
        return;
    QPainterPath outline;
    outline.addRoundedRect(edge, cornerRadius - inset, cornerRadius - inset);
    // Dash lengths are in pen widths.
    QPen dashes(Qt::white, lineWidth);
    dashes.setDashPattern({5 / lineWidth, 4 / lineWidth});
    dashes.setMiterLimit(10);

    // The shadow is the dashes themselves, blurred and black at 60 %: a soft rim that keeps the white dashes
    // readable on a white picture without drawing dark dashes of its own between them.
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    QImage coverage(pixels, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter mask(&coverage);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.scale(scale, scale);
        mask.strokePath(outline, dashes);
    }
    std::vector<float> alpha(size_t(pixels.width()) * size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = coverage.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x)
            alpha[size_t(y) * size_t(pixels.width()) + size_t(x)] = line[x] / 255.0f;
    }
    Rendering::gaussianBlur(alpha, pixels.width(), pixels.height(), shadowRadius * scale);
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const float a = alpha[size_t(y) * size_t(pixels.width()) + size_t(x)] * float(shadowOpacity);
            line[x] = qRgba(0, 0, 0, int(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
        }
    }
    shadow.setDevicePixelRatio(scale);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawImage(QPointF(0, 0), shadow);
    painter->strokePath(outline, dashes);
}

} // namespace Parlor

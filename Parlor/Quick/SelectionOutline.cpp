#include "SelectionOutline.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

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
    painter->setRenderHint(QPainter::Antialiasing);

    // The shadow: black at 60 %, one point around each dash (7 on, 2 off, starting a point early).
    const double shadowWidth = lineWidth + 2;
    QPen shadow(QColor::fromRgbF(0, 0, 0, 0.6), shadowWidth);
    shadow.setDashPattern({7 / shadowWidth, 2 / shadowWidth});
    shadow.setDashOffset(1 / shadowWidth);
    painter->strokePath(outline, shadow);

    // Dash lengths are in pen widths.
    QPen dashes(Qt::white, lineWidth);
    dashes.setDashPattern({5 / lineWidth, 4 / lineWidth});
    dashes.setMiterLimit(10);
    painter->strokePath(outline, dashes);
}

} // namespace Parlor

/*
 * Implements the corner mask: each setter stores a changed radius or colour, emits changed and
 * schedules a repaint, and paint fills the item's bounds minus their rounded rectangle.
 */
#include "RoundedCorners.h"

#include <QPainter>
#include <QPainterPath>

namespace Parlor {

RoundedCorners::RoundedCorners(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Decoration only: taps go to what is underneath.
    setAcceptedMouseButtons(Qt::NoButton);
}

void RoundedCorners::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT changed();
    update();
}

void RoundedCorners::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
    update();
}

void RoundedCorners::paint(QPainter* painter)
{
    const QRectF bounds = boundingRect();
    // With no radius or no area there are no corners, so nothing is drawn.
    if (m_radius <= 0 || bounds.isEmpty())
        return;
    QPainterPath outside;
    outside.addRect(bounds);
    QPainterPath inside;
    inside.addRoundedRect(bounds, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // Subtracting the rounded shape from the full rectangle leaves only the four corner pieces.
    painter->fillPath(outside.subtracted(inside), m_color);
}

} // namespace Parlor

/*
 * Paints a solid colour outside a rounded rectangle that fills the item, which looks like a
 * rounded clip over a plain background.
 */
#include "DesignSystem/Quick/CornerMask.h"

#include <QPainter>
#include <QPainterPath>

namespace DesignSystem {

CornerMask::CornerMask(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void CornerMask::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void CornerMask::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void CornerMask::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    // The radius is capped at half the shorter side: 30 on a 40×100 item becomes 20. A radius of
    // zero or less draws nothing.
    const qreal radius = std::min({m_radius, bounds.width() / 2, bounds.height() / 2});
    if (radius <= 0)
        return;
    QPainterPath outside;
    // With odd-even fill, the rectangle plus the rounded rectangle leaves only the four corner
    // areas filled.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(bounds);
    outside.addRoundedRect(bounds, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outside, m_color);
}

} // namespace DesignSystem

/*
 * Draws one named icon as a Qt Quick painted item. The name is looked up through Symbols, and the
 * SVG at that resource path is rendered at device resolution. It is then recoloured to the item's
 * colour and centred as a square. Each setter returns early on an unchanged value; name and colour
 * changes repaint, while pointSize only resets the implicit size.
 */
#include "SymbolItem.h"

#include "DesignSystem/Style/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <cmath>

namespace DesignSystem {

SymbolItem::SymbolItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(m_pointSize, m_pointSize);
    setAntialiasing(true);
}

void SymbolItem::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void SymbolItem::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SymbolItem::setPointSize(qreal size)
{
    if (qFuzzyCompare(m_pointSize, size))
        return;
    m_pointSize = size;
    setImplicitSize(size, size);
    Q_EMIT pointSizeChanged();
}

bool SymbolItem::isValid() const
{
    return Symbols::resourcePath(m_name).has_value();
}

void SymbolItem::paint(QPainter* painter)
{
    const std::optional<QString> path = Symbols::resourcePath(m_name);
    if (!path || width() <= 0 || height() <= 0)
        return;
    QSvgRenderer renderer(*path);
    if (!renderer.isValid())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const qreal side = std::min(width(), height());
    // The side is rounded up and is at least 1 pixel: a 24-point side at ratio 2 gives a 48×48
    // image, and a tiny side still gets one pixel.
    const QSize pixels(std::max(1, int(std::ceil(side * ratio))), std::max(1, int(std::ceil(side * ratio))));
    // Draw the black icon, then keep its shape in the symbol's colour.
    QImage icon(pixels, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter iconPainter(&icon);
        iconPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&iconPainter);
        // SourceIn keeps the alpha the SVG drew and replaces only its colour, so anti-aliased
        // edges stay soft.
        iconPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        iconPainter.fillRect(icon.rect(), m_color);
    }
    icon.setDevicePixelRatio(ratio);
    // Centres the square in a non-square item: a 40×24 item draws at x 8, y 0, side 24.
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->drawImage(target, icon);
}

} // namespace DesignSystem

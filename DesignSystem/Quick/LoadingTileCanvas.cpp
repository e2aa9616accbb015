/*
 * Paints one loading tile from its properties using the LoadingTile math. It sets a rounded clip,
 * paints the fill, then while animated a rotated gradient band at the tile's phase, and last the
 * faint emoji. Every setter goes through assign, which repaints only on a change, so a driver
 * animates the tile by setting time.
 */
#include "LoadingTileCanvas.h"

#include "DesignSystem/Playful/LoadingTile.h"
#include "DesignSystem/Style/Typography.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace DesignSystem {

LoadingTileCanvas::LoadingTileCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LoadingTileCanvas::setIndex(int index) { assign(m_index, index); }
void LoadingTileCanvas::setCornerRadius(qreal radius) { assign(m_cornerRadius, radius); }
void LoadingTileCanvas::setShowsEmoji(bool shows) { assign(m_showsEmoji, shows); }
void LoadingTileCanvas::setAnimated(bool animated) { assign(m_animated, animated); }
void LoadingTileCanvas::setDark(bool dark) { assign(m_dark, dark); }
void LoadingTileCanvas::setFill(const QColor& fill) { assign(m_fill, fill); }
void LoadingTileCanvas::setTime(double time) { assign(m_time, time); }

QString LoadingTileCanvas::emoji() const
{
    return LoadingTile::emoji(m_index);
}

void LoadingTileCanvas::paint(QPainter* painter)
{
    const QRectF bounds = boundingRect();
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    // The clip is set before any drawing, so the band and the emoji also stay inside the rounded
    // corners.
    painter->setClipPath(shape);
    painter->fillRect(bounds, m_fill);

    const QSizeF tile = bounds.size();
    if (m_animated) {
        const double phase = LoadingTile::phase(m_time, m_index);
        const QSizeF band = LoadingTile::bandSize(tile);
        const QPointF offset = LoadingTile::bandOffset(phase, tile);
        QColor white(Qt::white);
        white.setAlphaF(float(LoadingTile::highlightOpacity(m_dark)));
        // The gradient runs along the band's local x axis, clear at both edges and white in the
        // middle, so the band fades at its sides after rotation.
        QLinearGradient gradient(-band.width() / 2, 0, band.width() / 2, 0);
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, white);
        gradient.setColorAt(1, Qt::transparent);
        painter->save();
        // Translating to the tile centre plus the offset before rotating turns the band about its
        // own centre.
        painter->translate(bounds.center() + offset);
        painter->rotate(LoadingTile::bandRotationDegrees);
        painter->fillRect(QRectF(-band.width() / 2, -band.height() / 2, band.width(), band.height()), gradient);
        painter->restore();
    }

    if (m_showsEmoji) {
        // A still tile draws the emoji unmoved, at wobble 0.
        const double wobble = m_animated ? LoadingTile::wobble(m_time, m_index) : 0;
        painter->save();
        painter->setFont(Typography::emojiFont(30));
        painter->setOpacity(0.28);
        painter->translate(bounds.center() + QPointF(0, 4 * wobble));
        // A wobble of 1 moves the emoji 4 points down and scales it to 104%.
        painter->scale(1 + 0.04 * wobble, 1 + 0.04 * wobble);
        painter->drawText(QRectF(-40, -30, 80, 60), Qt::AlignCenter, emoji());
        painter->restore();
    }
}

} // namespace DesignSystem

/*
 * A Quick item that draws one caption through the caption renderer. Each setter stores its input,
 * emits inputsChanged and redraws only when the value differs. redraw renders at the window's
 * pixel density into a bitmap and records its pixel and point sizes. paint then centres that
 * bitmap in the item. A scene or pixel-ratio change redraws as well, since the density comes from
 * the window.
 */
#include "CaptionImageView.h"

#include "Rendering/Captions/CaptionRenderer.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace Parlor {

CaptionImageView::CaptionImageView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CaptionImageView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT inputsChanged();
    redraw();
}

QVariant CaptionImageView::style() const
{
    return QVariant::fromValue(m_style);
}

void CaptionImageView::setStyle(const QVariant& style)
{
    // A variant that is not a TextStyle is ignored, and the previous style stays.
    if (!style.canConvert<Domain::TextStyle>())
        return;
    const auto next = style.value<Domain::TextStyle>();
    if (next == m_style)
        return;
    m_style = next;
    Q_EMIT inputsChanged();
    redraw();
}

void CaptionImageView::setBoxWidth(qreal width)
{
    if (width == m_boxWidth)
        return;
    m_boxWidth = width;
    Q_EMIT inputsChanged();
    redraw();
}

QVariant CaptionImageView::maxHeight() const
{
    return m_maxHeight ? QVariant(*m_maxHeight) : QVariant();
}

void CaptionImageView::setMaxHeight(const QVariant& maxHeight)
{
    bool isNumber = false;
    const double value = maxHeight.toDouble(&isNumber);
    // A null, missing or non-numeric value clears the limit instead of becoming 0.
    const std::optional<double> next =
        maxHeight.isValid() && !maxHeight.isNull() && isNumber ? std::optional<double>(value) : std::nullopt;
    if (next == m_maxHeight)
        return;
    m_maxHeight = next;
    Q_EMIT inputsChanged();
    redraw();
}

void CaptionImageView::setPictureWidth(qreal width)
{
    if (width == m_pictureWidth)
        return;
    m_pictureWidth = width;
    Q_EMIT inputsChanged();
    redraw();
}

double CaptionImageView::scale() const
{
    // With no window yet, or a non-finite or non-positive ratio, drawing uses one pixel per point.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

void CaptionImageView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        redraw();
}

// Drawn here, on the thread that owns the item, so paint() only copies pixels.
void CaptionImageView::redraw()
{
    const double pixelsPerPoint = scale();
    std::optional<double> limit;
    if (m_maxHeight)
        limit = *m_maxHeight * pixelsPerPoint;
    const Rendering::CaptionImage caption = Rendering::CaptionRenderer::render(
        m_text, m_style, m_boxWidth * pixelsPerPoint, limit, m_pictureWidth * pixelsPerPoint);
    // When the renderer gives no image, the bitmap is null and both sizes are empty, so hasBitmap
    // is false and paint draws nothing.
    QImage bitmap = caption.image.value_or(QImage());
    bitmap.setDevicePixelRatio(pixelsPerPoint);
    m_bitmap = bitmap;
    m_pixelSize = caption.image ? caption.size : QSizeF();
    // At ratio 2, a 300×81 pixel caption is drawn at 150×40.5 points.
    m_drawnSize = m_pixelSize / pixelsPerPoint;
    Q_EMIT drawnChanged();
    // update() schedules paint(), which only copies the bitmap prepared above.
    update();
}

void CaptionImageView::paint(QPainter* painter)
{
    if (m_bitmap.isNull())
        return;
    // The caption is centred in the item; a caption larger than the item gets negative offsets and
    // overflows equally on both sides.
    const QRectF target(QPointF((width() - m_drawnSize.width()) / 2, (height() - m_drawnSize.height()) / 2),
                        m_drawnSize);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The bitmap is whole pixels; the caption's own size may end within the last one.
    painter->drawImage(target, m_bitmap, QRectF(QPointF(0, 0), m_pixelSize));
}

} // namespace Parlor

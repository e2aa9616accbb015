/*
 * A QML item that paints an ImageRef scaled into its bounds and, for images with two or more
 * frames, steps through the frames on a timer. The frame is chosen from a clock that starts at
 * each restart, not by counting timer ticks, so a late tick skips frames instead of slowing
 * playback. The timer runs only while the item is visible and in a window; itemChange stops or
 * restarts it as that changes.
 */
#include "AnimatedImageView.h"

#include <QPainter>
#include <cmath>

namespace DesignSystem {

AnimatedImageView::AnimatedImageView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setClip(true);
    setAntialiasing(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedImageView::tick);
}

void AnimatedImageView::setImage(ImageRef image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    if (m_image)
        setImplicitSize(m_image->size().width(), m_image->size().height());
    else
        setImplicitSize(0, 0);
    // A new image always starts at frame 0 with a fresh clock, so paint never indexes past the new
    // image's frame count.
    restartAnimation();
    Q_EMIT imageChanged();
    update();
}

void AnimatedImageView::setImageVariant(const QVariant& image)
{
    setImage(image.value<ImageRef>());
}

void AnimatedImageView::setContentMode(ContentMode mode)
{
    if (m_contentMode == mode)
        return;
    m_contentMode = mode;
    Q_EMIT contentModeChanged();
    update();
}

double AnimatedImageView::frameSeconds() const
{
    const qsizetype count = m_image ? m_image->frames().size() : 0;
    if (count < 2)
        return 0;
    // Without a duration a frame lasts a thirtieth of a second.
    const double total = m_image->duration() > 0 ? m_image->duration() : count / 30.0;
    // For 12 frames with no duration, the total is 0.4 s and each frame lasts 1/30 s.
    return total / count;
}

void AnimatedImageView::restartAnimation()
{
    m_timer.stop();
    if (m_frame != 0) {
        m_frame = 0;
        Q_EMIT currentFrameChanged();
    }
    const double seconds = frameSeconds();
    // There is no timer for a still image or while the item is not shown; itemChange starts it
    // later.
    if (seconds <= 0 || !isVisible() || !window())
        return;
    m_clock.start();
    // The interval is the frame length rounded to whole milliseconds, at least 10 ms; 1/30 s gives
    // 33 ms.
    m_timer.start(std::max(10, int(std::lround(seconds * 1000))));
}

void AnimatedImageView::tick()
{
    const double seconds = frameSeconds();
    if (seconds <= 0) {
        m_timer.stop();
        return;
    }
    const qsizetype count = m_image->frames().size();
    // The frame comes from elapsed time, wrapped by the count. At 1.0 s, with 0.1 s per frame and
    // 8 frames, it gives 10 % 8 = 2.
    const int frame = int(qint64(m_clock.elapsed() / 1000.0 / seconds) % count);
    if (frame == m_frame)
        return;
    m_frame = frame;
    Q_EMIT currentFrameChanged();
    update();
}

void AnimatedImageView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        const bool showing = isVisible() && window();
        if (!showing)
            m_timer.stop();
        else if (!m_timer.isActive() && frameSeconds() > 0)
            restartAnimation();
    }
}

QRectF AnimatedImageView::placement(QSizeF picture, QRectF bounds, ContentMode mode)
{
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    const double sx = bounds.width() / picture.width();
    const double sy = bounds.height() / picture.height();
    // Fit uses the smaller scale so the whole picture shows; Fill uses the larger so it covers the
    // bounds. A 200×100 picture in 100×100 bounds becomes 100×50 (Fit) or 200×100 (Fill), centred.
    const double factor = mode == Fill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size(picture.width() * factor, picture.height() * factor);
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void AnimatedImageView::paint(QPainter* painter)
{
    if (!m_image)
        return;
    // An image with no frames is drawn as itself; otherwise the current frame is drawn.
    const ImageRef shown = m_image->frames().isEmpty() ? m_image : m_image->frames().at(m_frame);
    const QRectF target = placement(shown->size(), boundingRect(), m_contentMode);
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip keeps Fill's overflow inside the item.
    painter->setClipRect(boundingRect());
    painter->drawImage(target, shown->bitmap());
}

} // namespace DesignSystem

#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <memory>

namespace DesignSystem {

class Image;
using ImageRef = std::shared_ptr<const Image>;

// A decoded picture as the views show it: one bitmap, or an animation whose frames share one total
// duration and play at an even pace. Images are immutable and shared; views compare them by identity.
class Image {
public:
    static ImageRef still(QImage bitmap, qreal scale = 1);
    // No frames: no image.
    static ImageRef animated(QList<ImageRef> frames, double duration);

    // The bitmap drawn when the image is not animating (an animation's first frame).
    const QImage& bitmap() const { return m_bitmap; }
    // The frames of an animation; empty for a still picture.
    const QList<ImageRef>& frames() const { return m_frames; }
    // Seconds for one run through all frames; 0 for a still picture.
    double duration() const { return m_duration; }
    qreal scale() const { return m_scale; }
    // Size in points (pixels divided by the scale).
    QSizeF size() const;

private:
    QImage m_bitmap;
    QList<ImageRef> m_frames;
    double m_duration = 0;
    qreal m_scale = 1;
};

} // namespace DesignSystem

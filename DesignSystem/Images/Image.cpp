/*
 * Builds immutable shared images. A still keeps its bitmap and a positive scale, falling back to
 * 1; an animation takes its first frame's bitmap and scale as its own.
 */
#include "DesignSystem/Images/Image.h"

namespace DesignSystem {

ImageRef Image::still(QImage bitmap, qreal scale)
{
    auto image = std::make_shared<Image>();
    image->m_bitmap = std::move(bitmap);
    image->m_scale = scale > 0 ? scale : 1;
    return image;
}

ImageRef Image::animated(QList<ImageRef> frames, double duration)
{
    if (frames.isEmpty())
        return nullptr;
    auto image = std::make_shared<Image>();
    image->m_bitmap = frames.first()->bitmap();
    image->m_scale = frames.first()->scale();
    image->m_frames = std::move(frames);
    image->m_duration = duration;
    return image;
}

QSizeF Image::size() const
{
    // A 200 × 100 bitmap at scale 2 is 100 × 50 points.
    return QSizeF(m_bitmap.width() / m_scale, m_bitmap.height() / m_scale);
}

} // namespace DesignSystem

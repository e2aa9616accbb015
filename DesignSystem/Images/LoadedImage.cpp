/*
 * Answers questions about a loaded image: its first frame, whether it animates, and how many
 * bitmap bytes it holds for cache weighting.
 */
#include "DesignSystem/Images/LoadedImage.h"

namespace DesignSystem {

ImageRef LoadedImage::still() const
{
    if (image && !image->frames().isEmpty())
        return image->frames().first();
    return image;
}

bool LoadedImage::isAnimated() const
{
    return image && image->frames().size() > 1;
}

qint64 memoryCost(const LoadedImage& loaded)
{
    const ImageRef still = loaded.still();
    if (!still)
        return 0;
    // Every frame is assumed to be the size of the first; 10 frames of 100×50 points at scale 2
    // cost 10 × 200 × 100 × 4 = 800,000.
    const qint64 frames = loaded.isAnimated() ? loaded.image->frames().size() : 1;
    const double width = still->size().width() * still->scale();
    const double height = still->size().height() * still->scale();
    return frames * qint64(width * height * 4);
}

} // namespace DesignSystem

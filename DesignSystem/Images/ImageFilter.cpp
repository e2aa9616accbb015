/*
 * Maps a loaded image through a filter's function one frame at a time, then rebuilds a still or an
 * animation with the original duration from the results.
 */
#include "DesignSystem/Images/ImageFilter.h"

namespace DesignSystem {

LoadedImage applyFilter(const ImageFilter& filter, const LoadedImage& loaded)
{
    if (!loaded.image)
        return loaded;
    QList<ImageRef> frames = loaded.image->frames();
    // An image with no frames list is treated as its own single frame.
    if (frames.isEmpty())
        frames = {loaded.image};

    QList<ImageRef> mapped;
    mapped.reserve(frames.size());
    for (const ImageRef& frame : frames) {
        if (frame->bitmap().isNull() || !filter.apply)
            mapped.append(frame);
        else
            mapped.append(Image::still(filter.apply(frame->bitmap()), 1));
    }

    // If animated() gives nothing, the first mapped frame is returned as a still.
    if (mapped.size() > 1) {
        if (ImageRef animation = Image::animated(mapped, loaded.image->duration()))
            return LoadedImage{animation};
    }
    return LoadedImage{mapped.first()};
}

} // namespace DesignSystem

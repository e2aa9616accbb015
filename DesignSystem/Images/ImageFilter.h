#pragma once

#include "DesignSystem/Images/LoadedImage.h"

#include <QImage>
#include <QString>
#include <functional>

namespace DesignSystem {

// A transformation applied to every frame of a loaded image. `id` tells filters apart (a view reloads when it
// changes); `apply` runs off the main thread and must only use the bitmap it is given.
struct ImageFilter {
    QString id;
    std::function<QImage(const QImage&)> apply;
};

// Applies `filter` to each frame; an animation stays an animation of the same duration. Blocking: call it off
// the main thread.
LoadedImage applyFilter(const ImageFilter& filter, const LoadedImage& loaded);

} // namespace DesignSystem

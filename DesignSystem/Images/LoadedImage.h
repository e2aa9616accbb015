#pragma once

#include "DesignSystem/Images/Image.h"

#include <QtGlobal>

namespace DesignSystem {

// The result of a load: a decoded image, possibly animated.
struct LoadedImage {
    ImageRef image;

    // The first frame of an animation, else the image itself.
    ImageRef still() const;
    bool isAnimated() const;

    bool operator==(const LoadedImage&) const = default;
};

// Bytes of decoded bitmap the image holds: frames × width × height × 4, sizes in pixels (points × scale).
qint64 memoryCost(const LoadedImage& loaded);

// The most decoded bitmap bytes a memory cache of pictures keeps (150 MiB); the least recently used go first.
inline constexpr qint64 memoryCacheCostLimit = 150 * 1024 * 1024;

} // namespace DesignSystem

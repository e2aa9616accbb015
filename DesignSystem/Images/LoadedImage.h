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

} // namespace DesignSystem

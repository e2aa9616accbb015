#pragma once

#include "Domain/Memes/PixelSize.h"

#include <array>
#include <optional>

namespace Domain {

enum class CropCorner { topLeft, topRight, bottomLeft, bottomRight };
inline constexpr std::array<CropCorner, 4> allCropCorners{CropCorner::topLeft, CropCorner::topRight,
                                                           CropCorner::bottomLeft, CropCorner::bottomRight};

// A rectangle in whole pixels, origin at the picture's top-left corner.
struct PixelRect {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;

    bool operator==(const PixelRect&) const = default;
};

// A crop rectangle as fractions of the picture (x and width of its width, y and height of its height), measured
// from the top-left corner. Every operation answers a new region.
struct CropRegion {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;

    static constexpr CropRegion whole() { return {0, 0, 1, 1}; }
    static constexpr double minimumSide = 0.1;

    // Sides within 0.1...1, then the origin so that the region lies on the picture.
    CropRegion clamped() const;
    // Pushed past an edge, the region stops against it with its size unchanged.
    CropRegion moved(double dx, double dy) const;
    // Drags one corner; the opposite edges stay. With an aspect (pixel width / pixel height) the width leads
    // and the height follows, limited by the room towards the dragged side.
    CropRegion resized(CropCorner corner, double dx, double dy, std::optional<double> aspect, PixelSize picture) const;
    // The largest region of that aspect around the same centre, keeping the width where it can.
    CropRegion fitted(double aspect, PixelSize picture) const;
    // The clamped region's edges rounded to whole pixels (halves away from zero), at least one pixel each way.
    PixelRect pixelRect(PixelSize picture) const;

    bool operator==(const CropRegion&) const = default;
};

} // namespace Domain

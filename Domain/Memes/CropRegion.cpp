/*
 * Implements the crop rectangle's geometry in picture fractions: clamping, moving, corner resizing
 * with an optional aspect lock, fitting an aspect about the centre, and conversion to whole
 * pixels. Each operation builds a new region from the current one. moved and fitted end in
 * clamped, which keeps the sides within minimumSide...1 and the region on the picture.
 */
#include "Domain/Memes/CropRegion.h"

#include <algorithm>
#include <cmath>

namespace Domain {

namespace {
// Raise to `low`, then lower to `high`: when the two conflict, `high` wins.
double limited(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

bool isLeft(CropCorner c) { return c == CropCorner::topLeft || c == CropCorner::bottomLeft; }
bool isTop(CropCorner c) { return c == CropCorner::topLeft || c == CropCorner::topRight; }
} // namespace

CropRegion CropRegion::clamped() const
{
    // The sides come first because the origin's upper limit 1 - w depends on the clamped width; x
    // 0.95 with width 0.3 becomes x 0.7.
    const double w = limited(width, minimumSide, 1);
    const double h = limited(height, minimumSide, 1);
    return CropRegion{limited(x, 0, 1 - w), limited(y, 0, 1 - h), w, h};
}

CropRegion CropRegion::moved(double dx, double dy) const
{
    return CropRegion{x + dx, y + dy, width, height}.clamped();
}

CropRegion CropRegion::resized(CropCorner corner, double dx, double dy, std::optional<double> aspect,
                               PixelSize picture) const
{
    const double right = x + width;
    const double bottom = y + height;
    double newLeft = x;
    double newRight = right;
    double newTop = y;
    double newBottom = bottom;
    // A dragged edge stays on the picture and at least minimumSide from the opposite edge, which
    // does not move; dragging the left edge of x 0.2, width 0.3 by +0.5 stops it at 0.4.
    if (isLeft(corner))
        newLeft = std::min(std::max(x + dx, 0.0), right - minimumSide);
    else
        newRight = std::max(std::min(right + dx, 1.0), x + minimumSide);
    if (isTop(corner))
        newTop = std::min(std::max(y + dy, 0.0), bottom - minimumSide);
    else
        newBottom = std::max(std::min(bottom + dy, 1.0), y + minimumSide);

    // Without a positive aspect, or without a picture of at least one pixel each way, the two
    // dragged edges move freely.
    if (!aspect || !(*aspect > 0) || picture.width < 1 || picture.height < 1)
        return CropRegion{newLeft, newTop, newRight - newLeft, newBottom - newTop};

    const double a = *aspect;
    const double p = double(picture.width) / double(picture.height);
    double w = newRight - newLeft;
    // The room is measured from the fixed edge: up to the bottom for a top corner, and down to 1 -
    // y otherwise.
    const double room = isTop(corner) ? bottom : 1 - y;
    // The fractional height that gives pixel aspect a is w * p / a; width 0.5 of a 2:1 picture (p
    // 2) at aspect 1 needs height 1.0.
    double h = w * p / a;
    // When the height would run off the picture, it takes all the room and the width shrinks to
    // keep the aspect.
    if (room < h) {
        h = room;
        w = room * a / p;
    }
    // The corner opposite the dragged one stays put: a left or top drag anchors the region at its
    // right or bottom edge.
    return CropRegion{isLeft(corner) ? right - w : x, isTop(corner) ? bottom - h : y, w, h};
}

CropRegion CropRegion::fitted(double aspect, PixelSize picture) const
{
    if (!(aspect > 0) || picture.width < 1 || picture.height < 1)
        return *this;
    // r is the width-to-height ratio in fractions that shows as `aspect` in pixels; a square crop
    // of a 2:1 picture has r 0.5.
    const double r = aspect / (double(picture.width) / double(picture.height));
    double w = width;
    double h = width / r;
    // When keeping the width would need more than the full height, the height becomes 1 and the
    // width r; a NaN height also takes this branch.
    if (!(h <= 1)) {
        w = r;
        h = 1;
    }
    // Recentres on the old centre; clamped may then shift or trim the region back onto the
    // picture.
    return CropRegion{x + width / 2 - w / 2, y + height / 2 - h / 2, w, h}.clamped();
}

PixelRect CropRegion::pixelRect(PixelSize picture) const
{
    const CropRegion c = clamped();
    const double W = double(picture.width);
    const double H = double(picture.height);
    // std::llround rounds halves away from zero.
    const qint64 left = std::llround(c.x * W);
    const qint64 right = std::llround((c.x + c.width) * W);
    const qint64 top = std::llround(c.y * H);
    const qint64 bottom = std::llround((c.y + c.height) * H);
    // The origin is held to the last pixel and each side to at least one pixel.
    return PixelRect{std::min(left, picture.width - 1), std::min(top, picture.height - 1),
                     std::max<qint64>(std::min(right, picture.width) - left, 1),
                     std::max<qint64>(std::min(bottom, picture.height) - top, 1)};
}

} // namespace Domain

/*
 * Computes the width factor and added rotation of a corner-handle drag about a layer's centre, and
 * places that handle at the rotated corner inside a bounding box.
 */
#include "Domain/Memes/CornerDrag.h"

#include "Domain/Memes/LayerTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Domain {

CornerDrag CornerDrag::dragging(QPointF center, QPointF start, QPointF current, double width)
{
    const double reach = std::hypot(start.x() - center.x(), start.y() - center.y());
    // A start less than one point from the centre, a non-positive width, or NaN in either gives
    // the identity drag, so the division below never uses a tiny reach.
    if (!(reach >= 1) || !(width > 0))
        return CornerDrag{};
    // Ratio of the current distance from the centre to the starting one: a handle that began 50
    // points away and is now 100 away doubles the width, before the limits below.
    double scale = std::hypot(current.x() - center.x(), current.y() - center.y()) / reach;
    const double lowest = LayerTransform::narrowest / width;
    const double highest = LayerTransform::widest / width;
    // The lower limit goes first and the upper limit second, so the upper wins if the two ever
    // cross.
    if (scale <= lowest)
        scale = lowest;
    if (scale > highest)
        scale = highest;
    const double turn = std::atan2(current.y() - center.y(), current.x() - center.x())
                        - std::atan2(start.y() - center.y(), start.x() - center.x());
    // The difference of two atan2 values lies in -2pi...2pi; remainder folds it into -pi...pi, so
    // 3pi/2 becomes -pi/2.
    return CornerDrag{scale, std::remainder(turn, 2 * std::numbers::pi)};
}

QPointF CornerDrag::handlePosition(QPointF center, QSizeF halfSize, double rotation, QRectF bounds, double inset)
{
    const double hw = halfSize.width();
    const double hh = halfSize.height();
    // Rotates the corner offset (hw, hh) by the rotation and adds it to the centre.
    double x = center.x() + hw * std::cos(rotation) - hh * std::sin(rotation);
    double y = center.y() + hw * std::sin(rotation) + hh * std::cos(rotation);
    // The upper limit wins when the shrunk rectangle is empty.
    x = std::min(std::max(x, bounds.x() + inset), bounds.x() + bounds.width() - inset);
    y = std::min(std::max(y, bounds.y() + inset), bounds.y() + bounds.height() - inset);
    return QPointF(x, y);
}

} // namespace Domain

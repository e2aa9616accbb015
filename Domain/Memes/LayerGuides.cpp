/*
 * Snaps a proposed layer centre onto the picture's vertical and horizontal centre lines, each axis
 * separately, when it lies within the pull distance.
 */
#include "Domain/Memes/LayerGuides.h"

#include <cmath>

namespace Domain {

LayerGuides LayerGuides::snapping(QPointF proposed, QRectF picture, double pull)
{
    const double cx = picture.x() + picture.width() * 0.5;
    const double cy = picture.y() + picture.height() * 0.5;
    // The test is inclusive: with pull 8 and a centre line at x 200, x 208 snaps and 208.5 does
    // not.
    const bool vertical = std::abs(proposed.x() - cx) <= pull;
    const bool horizontal = std::abs(proposed.y() - cy) <= pull;
    return LayerGuides{QPointF(vertical ? cx : proposed.x(), horizontal ? cy : proposed.y()), vertical, horizontal};
}

} // namespace Domain

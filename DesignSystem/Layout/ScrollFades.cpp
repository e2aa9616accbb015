/*
 * Decides when the top and bottom scroll fades show, and builds the fade's gradient stops, which
 * ease from opaque at location 0 to clear at location 1.
 */
#include "DesignSystem/Layout/ScrollFades.h"

namespace DesignSystem::ScrollFades {

bool bottomFadeVisible(double visibleHeight, double contentBottom)
{
    return visibleHeight + tolerance < contentBottom;
}

bool topFadeVisible(double firstElementTop)
{
    return firstElementTop < -tolerance;
}

double fadeOpacity(double location)
{
    const double u = 1 - location;
    // For location 0.25: u = 0.75, so the opacity is 0.5625 × 1.5 ≈ 0.84.
    return u * u * (3 - 2 * u);
}

QList<Stop> fadeStops()
{
    QList<Stop> stops;
    for (double location : {0.0, 0.25, 0.5, 0.75, 1.0})
        stops.append(Stop{location, fadeOpacity(location)});
    return stops;
}

} // namespace DesignSystem::ScrollFades

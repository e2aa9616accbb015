#pragma once

#include <QList>

namespace DesignSystem::ScrollFades {

// Within this many points the content counts as not running under a bar.
inline constexpr double tolerance = 1;

// The bottom fade shows while the content's bottom edge lies more than the tolerance below the visible area.
bool bottomFadeVisible(double visibleHeight, double contentBottom);
// The top fade shows once the first element's top edge has moved more than the tolerance up under the bar.
bool topFadeVisible(double firstElementTop);

struct Stop {
    double location = 0;
    double opacity = 0;
    bool operator==(const Stop&) const = default;
};

// The smoothstep s(u) = u² (3 − 2u) of u = 1 − location.
double fadeOpacity(double location);
// Five stops of the background colour at locations 0, 0.25, 0.5, 0.75 and 1, opaque at the bar.
QList<Stop> fadeStops();

} // namespace DesignSystem::ScrollFades

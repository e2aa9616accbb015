#include "Parlor/Grid/GridColumns.h"

#include <algorithm>
#include <cmath>

namespace Parlor {

GridColumns GridColumns::forWidth(double available, double minimum, double gap)
{
    const double width = std::isfinite(available) && available > 0 ? available : 0;
    const double step = minimum + gap;
    // One column at least, however narrow the grid is.
    const int count = step > 0 ? std::max(1, int(std::floor((width + gap) / step))) : 1;
    return {count, std::max(0.0, (width - (count - 1) * gap) / count)};
}

} // namespace Parlor

/*
 * Turns optional whole seconds since 1970 into dates; the positive variant treats 0 and negatives
 * as no time, then defers to unixTime.
 */
#include "DataLayer/Wire/UnixTime.h"

namespace DataLayer {

std::optional<Support::Date> unixTime(const std::optional<FlexibleInt>& seconds)
{
    if (!seconds)
        return std::nullopt;
    return Support::Date::fromUnixSeconds(double(seconds->value));
}

std::optional<Support::Date> positiveUnixTime(const std::optional<FlexibleInt>& seconds)
{
    if (!seconds || seconds->value < 1)
        return std::nullopt;
    return unixTime(seconds);
}

} // namespace DataLayer

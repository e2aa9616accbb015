#pragma once

#include "DataLayer/Api/Flexible.h"
#include "Support/Date.h"

#include <optional>

namespace DataLayer {

// Whole seconds since 1970 as the economy, moderation and role records send them: any value, or none when absent.
std::optional<Support::Date> unixTime(const std::optional<FlexibleInt>& seconds);
// The same where a value below 1 means no time.
std::optional<Support::Date> positiveUnixTime(const std::optional<FlexibleInt>& seconds);

} // namespace DataLayer

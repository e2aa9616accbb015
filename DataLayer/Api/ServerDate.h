#pragma once

#include "Support/Date.h"

#include <QString>
#include <optional>

namespace DataLayer {

// The server's time texts, "yyyy-M-d HH:mm:ss" in a fixed UTC-05:00 (no daylight saving): a four-digit year,
// month, day, hour, minutes and seconds of one or two digits. None when the text has another form or names
// no valid time.
std::optional<Support::Date> parseServerDate(QStringView text);

} // namespace DataLayer

#pragma once

#include <QString>
#include <optional>

namespace Domain {

// The whole text as a 64-bit signed decimal: an optional "+" or "-", then ASCII digits only; no white space,
// nothing else, within range. Anything else gives none.
std::optional<qint64> decimalInteger(QStringView text);

} // namespace Domain

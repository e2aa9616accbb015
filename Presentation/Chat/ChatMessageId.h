#pragma once

#include <QStringView>
#include <optional>

namespace Presentation::ChatMessageId {

// A message id read as a whole base-10 number: an optional sign and ASCII digits, nothing else, within 64 bits.
// Server ids are numbers; local ids ("local-…") and damaged ones have no value.
std::optional<qint64> numericValue(QStringView id);

// The numeric value, or 0 for an id without one, for ordering.
inline qint64 orderValue(QStringView id)
{
    return numericValue(id).value_or(0);
}

} // namespace Presentation::ChatMessageId

#pragma once

#include "Support/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace Presentation {

// The day separators of a conversation. Days are Gregorian calendar days in the given time zone.
namespace ChatDay {

// "Today", "Yesterday", the weekday within the last week, else the short date (with the year when it is not
// the current one), formatted for `locale`.
QString label(Support::Date date, Support::Date now, const QTimeZone& zone, const QLocale& locale = QLocale());
// Whether a message of `date` begins a new day after one of `previous`: never without a date, always without a
// previous one.
bool startsDay(std::optional<Support::Date> date, std::optional<Support::Date> previous, const QTimeZone& zone);

} // namespace ChatDay

} // namespace Presentation

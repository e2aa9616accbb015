/*
 * Converts a Date to and from QDateTime through Unix milliseconds, rounding to the nearest
 * millisecond on the way out.
 */
#include "Support/Date.h"

#include <QTimeZone>
#include <cmath>

namespace Support {

Date Date::fromQDateTime(const QDateTime& dateTime)
{
    return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}

} // namespace Support

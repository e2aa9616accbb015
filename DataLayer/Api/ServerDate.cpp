/*
 * Parses the server's local time texts into an absolute Support::Date by counting seconds from the
 * Unix epoch and removing the fixed UTC-05:00 offset.
 */
#include "DataLayer/Api/ServerDate.h"

#include <QDate>
#include <QRegularExpression>

namespace DataLayer {

std::optional<Support::Date> parseServerDate(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A([0-9]{4})-([0-9]{1,2})-([0-9]{1,2}) ([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto field = [&](int n) { return match.capturedView(n).toInt(); };
    const QDate day(field(1), field(2), field(3));
    const int hour = field(4), minute = field(5), second = field(6);
    // QDate rejects a month 13 or a 30 February; the time fields are bounded by hand, so 24:00:00
    // fails.
    if (!day.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr qint64 unixEpochJulianDay = 2440588;
    constexpr qint64 serverOffsetSeconds = -18000;
    const qint64 localSeconds = (day.toJulianDay() - unixEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second;
    // Subtracting -18000 adds five hours: local midnight on the epoch's day gives 18000 Unix
    // seconds.
    return Support::Date::fromUnixSeconds(double(localSeconds - serverOffsetSeconds));
}

} // namespace DataLayer

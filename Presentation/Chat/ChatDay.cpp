/*
 * Turns a message instant into a day-separator label and decides where separators fall, always by
 * converting the instant into the given zone and comparing Gregorian dates there. `label` picks a
 * relative word, the weekday or a short date. `chatDayFormatted` builds the locale's own pattern
 * from an ICU skeleton and formats in that same zone, so the printed day matches the compared one.
 * Any ICU failure yields an empty string.
 */
#include "Presentation/Chat/ChatDay.h"

#include "Support/Localization.h"

#include <cmath>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Presentation::ChatDay {

namespace {

// The same instant can fall on different dates in different zones, so every comparison goes
// through this.
QDate chatDayOf(Support::Date date, const QTimeZone& zone)
{
    return date.toQDateTime().toTimeZone(zone).date();
}

// `date` in the locale's own arrangement of the fields that `skeleton` names.
QString chatDayFormatted(Support::Date date, const char* skeleton, const QTimeZone& zone, const QLocale& locale)
{
    // ICU reports errors through `status` instead of throwing; each failed step returns an empty
    // label.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status))
        return {};
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    // ICU calls do nothing when handed a failed status, so the check below also covers a failed
    // pattern lookup.
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return {};
    const QByteArray zoneId = zone.id();
    // Formats in `zone` by its id, so the printed date is the day that `label` computed.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    icu::UnicodeString text;
    // ICU takes milliseconds since the Unix epoch.
    format.format(date.unixSeconds() * 1000.0, text);
    // A UnicodeString holds UTF-16 like QString, so its buffer is copied without conversion.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString label(Support::Date date, Support::Date now, const QTimeZone& zone, const QLocale& locale)
{
    // A date that is no instant (a damaged record) gets no label rather than a made-up one.
    if (!std::isfinite(date.secondsSinceReferenceDate) || !std::isfinite(now.secondsSinceReferenceDate))
        return {};
    const QDate day = chatDayOf(date, zone);
    if (!day.isValid())
        return {};
    const QDateTime nowInZone = now.toQDateTime().toTimeZone(zone);
    const QDate today = nowInZone.date();
    if (day == today)
        return Support::Localization::text("Today");
    // Stepping back a day on the zoned date-time keeps "yesterday" in `zone`.
    const QDate yesterday = nowInZone.addDays(-1).date();
    if (yesterday.isValid() && day == yesterday)
        return Support::Localization::text("Yesterday");
    // Days from the message to today, e.g. Monday to Thursday gives 3 and shows the weekday; a
    // future day gives a negative count and falls through to the date.
    const qint64 daysBack = day.isValid() && today.isValid() ? day.daysTo(today) : -1;
    if (daysBack >= 1 && daysBack <= 6)
        return chatDayFormatted(date, "EEEE", zone, locale);
    return chatDayFormatted(date, day.year() == today.year() ? "dMMMEEE" : "ydMMMEEE", zone, locale);
}

bool startsDay(std::optional<Support::Date> date, std::optional<Support::Date> previous, const QTimeZone& zone)
{
    if (!date)
        return false;
    if (!previous)
        return true;
    return chatDayOf(*date, zone) != chatDayOf(*previous, zone);
}

} // namespace Presentation::ChatDay

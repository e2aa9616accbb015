/*
 * Builds a profile's joined line from an account's creation date using ICU. It makes a
 * medium-style localized date and, once at least one whole day has passed, a wide-width phrase
 * that counts years, months and days. Both are read in the given time zone, or in UTC when that
 * zone is invalid. If a step of the age fails, the result still carries the date. A date that
 * failed to format stays empty.
 */
#include "Presentation/Accounts/ProfileJoined.h"

#include <cmath>
#include <memory>
#include <vector>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Presentation {

namespace {

QString joinedText(const icu::UnicodeString& text)
{
    // Reads ICU's UTF-16 buffer as QChar and copies exactly `length()` units, so no terminator is
    // needed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::TimeZone* joinedZone(const QTimeZone& timeZone)
{
    // An invalid zone falls back to UTC rather than to ICU's default zone.
    const QByteArray id = timeZone.isValid() ? timeZone.id() : QByteArrayLiteral("UTC");
    // The caller owns the new zone. Both callers hand it to an ICU object that adopts it.
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData()));
}

} // namespace

std::optional<ProfileJoined> ProfileJoined::of(std::optional<Support::Date> createdAt, Support::Date now,
                                               const QTimeZone& timeZone, std::optional<QLocale> locale)
{
    if (!createdAt || !std::isfinite(createdAt->secondsSinceReferenceDate) ||
        !std::isfinite(now.secondsSinceReferenceDate))
        return std::nullopt;
    // Rejects a creation at or before the Unix epoch and one after `now`. Equal times pass and
    // later give no age.
    if (!(createdAt->unixSeconds() > 0) || createdAt->secondsSinceReferenceDate > now.secondsSinceReferenceDate)
        return std::nullopt;

    // The QLocale name, such as en_US, becomes the ICU locale id.
    const icu::Locale icuLocale(locale.value_or(QLocale()).name().toUtf8().constData());
    // ICU's UDate counts milliseconds since 1970, so the seconds are scaled by 1000.
    const UDate created = createdAt->unixSeconds() * 1000.0;
    const UDate until = now.unixSeconds() * 1000.0;
    ProfileJoined result;

    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    if (format) {
        format->adoptTimeZone(joinedZone(timeZone));
        icu::UnicodeString text;
        format->format(created, text);
        result.date = joinedText(text);
    }

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(joinedZone(timeZone), icuLocale, status));
    if (U_FAILURE(status) || !calendar)
        return result;
    calendar->setTime(created, status);
    // Each difference moves the calendar on by what it counted, so the next unit counts only the rest.
    const int32_t years = calendar->fieldDifference(until, UCAL_YEAR, status);
    const int32_t months = calendar->fieldDifference(until, UCAL_MONTH, status);
    const int32_t days = calendar->fieldDifference(until, UCAL_DATE, status);
    // All three at zero, as when less than a day has passed, leaves the age empty while the date
    // is still returned.
    if (U_FAILURE(status) || (years <= 0 && months <= 0 && days <= 0))
        return result;

    std::vector<icu::Measure> measures;
    const struct {
        int32_t amount;
        // Each factory creates a new MeasureUnit, which the Measure built from it adopts.
        icu::MeasureUnit* (*unit)(UErrorCode&);
    } parts[] = {{years, &icu::MeasureUnit::createYear},
                 {months, &icu::MeasureUnit::createMonth},
                 {days, &icu::MeasureUnit::createDay}};
    for (const auto& part : parts) {
        // Zero units are left out wherever they fall.
        if (part.amount > 0)
            measures.emplace_back(icu::Formattable(part.amount), part.unit(status), status);
    }
    icu::MeasureFormat ageFormat(icuLocale, UMEASFMT_WIDTH_WIDE, status);
    if (U_FAILURE(status))
        return result;
    icu::UnicodeString age;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    // For 1 year, 0 months and 3 days, the list holds two measures, which in English gives
    // something like "1 year, 3 days".
    ageFormat.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), age, position, status);
    if (U_SUCCESS(status))
        result.age = joinedText(age);
    return result;
}

} // namespace Presentation

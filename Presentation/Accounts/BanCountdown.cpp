/*
 * Decides how a ban is shown and formats short remaining times with ICU. of() checks the ban flag,
 * then whether a finite end date exists, then the time left against the 30-day threshold.
 * shortRemainingTime splits whole seconds into two units and formats them in short width, using
 * the current QLocale's name as the ICU locale.
 */
#include "Presentation/Accounts/BanCountdown.h"

#include <QLocale>
#include <cmath>
#include <memory>
#include <vector>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/unistr.h>

namespace Presentation {

BanCountdown BanCountdown::of(bool isBanned, std::optional<Support::Date> until, Support::Date now)
{
    if (!isBanned)
        return {};
    // A stored end that is no real instant (infinite) is a ban without an end, never a date to format.
    if (!until || !std::isfinite(until->secondsSinceReferenceDate))
        return {Kind::banned, {}, std::nullopt};
    // Example: an end 10 days after now gives 864000 seconds, which is under 2592000, so the
    // result is backIn with short text; 40 days gives until.
    const double remaining = until->secondsSince(now);
    // NaN (a broken stored date) fails every comparison and counts as no ban left to show.
    if (!(remaining > 0))
        return {};
    if (remaining > shortBanSeconds)
        return {Kind::until, {}, until};
    return {Kind::backIn, shortRemainingTime(remaining), std::nullopt};
}

QString shortRemainingTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return {};
    // Fractions of a second are dropped before splitting.
    const auto whole = static_cast<qint64>(std::floor(seconds));
    UErrorCode status = U_ZERO_ERROR;
    struct Part {
        qint64 amount;
        icu::MeasureUnit* (*unit)(UErrorCode&);
    };
    Part larger{};
    Part smaller{};
    // Example: 90061 seconds gives 1 day and (90061 % 86400) / 3600 = 1 hour; the leftover minute
    // and second are not shown.
    if (whole >= 86400) {
        larger = {whole / 86400, &icu::MeasureUnit::createDay};
        smaller = {whole % 86400 / 3600, &icu::MeasureUnit::createHour};
    } else if (whole >= 3600) {
        larger = {whole / 3600, &icu::MeasureUnit::createHour};
        smaller = {whole % 3600 / 60, &icu::MeasureUnit::createMinute};
    } else {
        larger = {whole / 60, &icu::MeasureUnit::createMinute};
        smaller = {whole % 60, &icu::MeasureUnit::createSecond};
    }

    // icu::Measure adopts its unit.
    std::vector<icu::Measure> measures;
    measures.reserve(2);
    // Example: 7200 seconds gives 2 hours and 0 minutes, and the zero minutes are left out.
    for (const Part& part : {larger, smaller}) {
        if (part.amount == 0)
            continue;
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(part.amount)), part.unit(status), status);
    }
    // Under one second, for example 0.4, both parts are zero, so a single zero of the smaller
    // unit, seconds, is shown.
    if (measures.empty())
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(0)), smaller.unit(status), status);
    // One status collects the result of every unit creation; any failure gives empty text.
    if (U_FAILURE(status))
        return {};

    const icu::Locale locale(QLocale().name().toUtf8().constData());
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_SHORT, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString result;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), result, position, status);
    if (U_FAILURE(status))
        return {};
    // UnicodeString holds UTF-16, which copies directly into QString's code units.
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace Presentation

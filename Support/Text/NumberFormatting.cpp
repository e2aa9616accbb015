/*
 * Formats a whole number with ICU's locale-aware number formatter, naming the ICU locale after the
 * Qt locale, and returns ICU's UTF-16 result; if ICU reports an error, the plain digits are
 * returned instead.
 */
#include "Support/Text/NumberFormatting.h"

#include <unicode/numberformatter.h>

namespace Support::Text {

QString formattedInteger(qint64 value, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(icuLocale).formatInt(static_cast<int64_t>(value), status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace Support::Text

/*
 * Reads loosely typed JSON scalars into fixed values: each fromJson tries the JSON kinds in a
 * fixed order and falls back to false, 0 or the empty text instead of failing. Numbers pass
 * through integralNumber and truncated, which keep results within qint64. Texts pass through
 * readDecimal for exact integers and readDouble for everything else, which parses in the C locale
 * so the decimal point never depends on the user's settings. The qHash overloads let the types key
 * Qt hash containers.
 */
#include "DataLayer/Api/Flexible.h"

#include <QVariant>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace DataLayer {

namespace {

// 2 to the 63rd, exact as a double; qint64 holds [-2^63, 2^63).
constexpr double twoTo63 = 9223372036854775808.0;

// A finite double truncated toward zero, when it fits in 64 bits.
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // The lower bound is inclusive because -2^63 is the qint64 minimum, while 2^63 is one past the
    // maximum: 1e19 gives none, -2.7 gives -2.
    if (whole < -twoTo63 || whole >= twoTo63)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

// A JSON number whose value is a whole number within 64 bits.
std::optional<qint64> integralNumber(const QJsonValue& json)
{
    if (!json.isDouble())
        return std::nullopt;
    const QVariant number = json.toVariant();
    // An integer-typed variant keeps the exact 64-bit value, which a double could round; otherwise
    // the double must have no fraction, so 0.5 gives none.
    if (number.metaType() == QMetaType::fromType<qlonglong>() || number.metaType() == QMetaType::fromType<int>())
        return number.toLongLong();
    const double value = json.toDouble();
    if (std::isfinite(value) && std::trunc(value) == value)
        return truncated(value);
    return std::nullopt;
}

// An optional sign, then ASCII digits only, within 64 bits.
std::optional<qint64> readDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Stops before value * 10 - digit would pass the minimum; division truncates toward zero,
        // which rounds this negative bound up, making it the exact test for integers.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "9223372036854775808" reaches it and is
        // rejected, while the same digits after "-" are kept.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

locale_t cLocale()
{
    // Created once, on first use, and shared by every later call.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<double> readDouble(QStringView text)
{
    // strtod would skip leading white space, so it is rejected here to keep the whole text the
    // number.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    // Only ASCII can be part of a number; anything else fails the whole text.
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c.unicode() == 0)
            return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    char* end = nullptr;
    // The C locale fixes "." as the decimal point whatever the process locale is.
    const double value = strtod_l(ascii.constData(), &end, cLocale());
    // "inf", "nan" and overflowing texts name no usable number: unreadable, like any other bad text.
    if (end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

FlexibleBool FlexibleBool::fromJson(const QJsonValue& json)
{
    if (json.isBool())
        return {json.toBool()};
    // Only whole numbers count, so 0.5 falls through to false rather than true.
    if (const auto integer = integralNumber(json))
        return {*integer != 0};
    if (json.isString()) {
        const QString lowered = json.toString().toLower();
        // Lowered first, so "TRUE" and "Yes" are true, while "2" or "on" are false.
        return {lowered == u"1" || lowered == u"true" || lowered == u"yes"};
    }
    return {false};
}

FlexibleDouble FlexibleDouble::fromJson(const QJsonValue& json)
{
    if (json.isDouble())
        return {std::isfinite(json.toDouble()) ? json.toDouble() : 0.0};
    if (json.isString())
        return {readDouble(json.toString()).value_or(0.0)};
    return {0.0};
}

FlexibleInt FlexibleInt::fromJson(const QJsonValue& json)
{
    if (const auto integer = integralNumber(json))
        return {*integer};
    // A fractional number: 3.9 gives 3, -3.9 gives -3, 1e300 gives 0.
    if (json.isDouble())
        return {truncated(json.toDouble()).value_or(0)};
    if (json.isString()) {
        const QString text = json.toString();
        // Exact decimal first, so a long integer keeps all its digits; "4.2e1" fails here and
        // reads as 42 below, while "99999999999999999999" overflows here, reads as 1e20 and then
        // gives 0.
        if (const auto decimal = readDecimal(text))
            return {*decimal};
        if (const auto real = readDouble(text))
            return {truncated(*real).value_or(0)};
    }
    return {0};
}

FlexibleString FlexibleString::fromJson(const QJsonValue& json)
{
    if (json.isString())
        return {json.toString()};
    if (const auto integer = integralNumber(json))
        return {QString::number(*integer)};
    if (json.isDouble()) {
        if (const auto integer = truncated(json.toDouble()))
            return {QString::number(*integer)};
    }
    // Booleans, null, arrays and objects end here.
    return {QString()};
}

size_t qHash(const FlexibleBool& value, size_t seed)
{
    return ::qHash(value.value, seed);
}

size_t qHash(const FlexibleDouble& value, size_t seed)
{
    return ::qHash(value.value, seed);
}

size_t qHash(const FlexibleInt& value, size_t seed)
{
    return ::qHash(value.value, seed);
}

size_t qHash(const FlexibleString& value, size_t seed)
{
    return ::qHash(value.value, seed);
}

} // namespace DataLayer

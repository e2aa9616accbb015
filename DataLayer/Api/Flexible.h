#pragma once

#include "Support/Errors.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <optional>

// The lenient scalars of every wire record: each reads any single JSON value (null included) and always gives a
// value. Declared optional in a record, a missing or null key gives none instead.
namespace DataLayer {

// A Boolean, an integral number (true unless 0), or a text that is exactly "1", "true" or "yes" in any case.
// Anything else is false.
struct FlexibleBool {
    bool value = false;
    static FlexibleBool fromJson(const QJsonValue& json);
    bool operator==(const FlexibleBool&) const = default;
};

// A number, or a text that reads entirely as a finite floating-point number (no leading white space;
// hexadecimal form included). Anything else, "inf", "nan" and overflowing texts among it, is 0.
struct FlexibleDouble {
    double value = 0;
    static FlexibleDouble fromJson(const QJsonValue& json);
    bool operator==(const FlexibleDouble&) const = default;
};

// An integral number; another number truncated toward zero; a decimal integer text (optional sign), else a
// text read as FlexibleDouble and truncated. Anything else, and values outside the 64-bit range, give 0.
struct FlexibleInt {
    qint64 value = 0;
    static FlexibleInt fromJson(const QJsonValue& json);
    bool operator==(const FlexibleInt&) const = default;
};

// A text; a number as the decimal text of its integer part. Anything else (and a number outside the 64-bit
// range) gives the empty text.
struct FlexibleString {
    QString value;
    static FlexibleString fromJson(const QJsonValue& json);
    bool operator==(const FlexibleString&) const = default;
};

// A list element that never fails to read: none when T cannot be read from it.
template<typename T>
struct Lossy {
    std::optional<T> value;

    static Lossy fromJson(const QJsonValue& json);
    bool operator==(const Lossy&) const = default;
};

// The whole text read as a floating-point number, independent of the locale; none when it is not finite.
std::optional<double> readDouble(QStringView text);

size_t qHash(const FlexibleBool& value, size_t seed = 0);
size_t qHash(const FlexibleDouble& value, size_t seed = 0);
size_t qHash(const FlexibleInt& value, size_t seed = 0);
size_t qHash(const FlexibleString& value, size_t seed = 0);

} // namespace DataLayer

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

template<typename T>
Lossy<T> Lossy<T>::fromJson(const QJsonValue& json)
{
    try {
        return Lossy{Wire::read<T>(json)};
    } catch (const Support::Error&) {
        return Lossy{};
    }
}

// The values of a lossy list that could be read, in order.
template<typename T>
QList<T> kept(const QList<Lossy<T>>& items)
{
    QList<T> values;
    for (const Lossy<T>& item : items) {
        if (item.value)
            values.append(*item.value);
    }
    return values;
}

} // namespace DataLayer

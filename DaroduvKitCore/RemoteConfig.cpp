/*
 * Reads remote configuration values with coercion between strings, Booleans and numbers. A missing
 * key, or a kind that cannot be coerced, gives the caller's default. number parses strings through
 * parseCNumber, and integer builds on number with a NaN sentinel. Experiments are a plain text
 * map. encode and decode round-trip the whole structure, and decode throws DecodingError on any
 * field of the wrong shape.
 */
#include "DaroduvKitCore/RemoteConfig.h"

#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/ServerReplies.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace DaroduvKitCore {

namespace {

// 2^63: doubles at or beyond it do not fit a signed 64-bit integer.
constexpr double int64Bound = 9223372036854775808.0;

bool fitsInt64(double value)
{
    // -2^63 is exactly the smallest qint64, while 2^63 is one past the largest, hence the
    // asymmetric bounds.
    return std::isfinite(value) && value >= -int64Bound && value < int64Bound;
}

locale_t cNumericLocale()
{
    // Created once, on first use, and never freed. Parsing through it ignores the process locale,
    // so "1.5" parses the same under a locale that writes a decimal comma.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

std::optional<double> parseCNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // strtod would skip leading white space on its own, so " 1" is refused here. Trailing space
    // fails the end check below. "0x10" gives 16 and "1e3" gives 1000.
    if (std::isspace(static_cast<unsigned char>(bytes.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cNumericLocale());
    // A string with an embedded U+0000 stops strtod early and is refused here too.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

QString RemoteConfig::string(const QString& key, const QString& defaultValue) const
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return defaultValue;
    switch (found->kind()) {
    case JSONValue::Kind::string:
        return *found->stringValue();
    case JSONValue::Kind::boolean:
        return *found->boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case JSONValue::Kind::number: {
        const double value = *found->doubleValue();
        // Whole numbers in range print without a fraction: 3.0 gives "3" and 2.5 gives "2.5". 1e20
        // is past 2^63, so it takes the shortest 'g' form, "1e+20".
        if (fitsInt64(value) && std::trunc(value) == value)
            return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    // Arrays, objects and null give the default.
    default:
        return defaultValue;
    }
}

bool RemoteConfig::boolean(const QString& key, bool defaultValue) const
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return defaultValue;
    switch (found->kind()) {
    case JSONValue::Kind::boolean:
        return *found->boolValue();
    case JSONValue::Kind::number:
        return *found->doubleValue() != 0;
    case JSONValue::Kind::string: {
        const QString lower = found->stringValue()->toLower();
        // "TRUE", "Yes" and "1" are true. Any other text, such as "on" or "0", gives false rather
        // than the default.
        return lower == u"true" || lower == u"1" || lower == u"yes";
    }
    default:
        return defaultValue;
    }
}

double RemoteConfig::number(const QString& key, double defaultValue) const
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return defaultValue;
    switch (found->kind()) {
    case JSONValue::Kind::number:
        return *found->doubleValue();
    case JSONValue::Kind::boolean:
        return *found->boolValue() ? 1 : 0;
    case JSONValue::Kind::string:
        // An unparseable string falls back to the default; "inf" and "nan" parse, as strtod
        // accepts them.
        return parseCNumber(*found->stringValue()).value_or(defaultValue);
    default:
        return defaultValue;
    }
}

qint64 RemoteConfig::integer(const QString& key, qint64 defaultValue) const
{
    // A value that is not finite or does not fit gives the default itself, untouched by floating point.
    const double value = number(key, std::nan(""));
    if (!fitsInt64(value))
        return defaultValue;
    // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3. The string "1e19" is beyond 2^63
    // and gives the default.
    return static_cast<qint64>(std::trunc(value));
}

std::optional<QVariant> RemoteConfig::json(const QString& key) const
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return std::nullopt;
    return found->anyValue();
}

std::optional<QString> RemoteConfig::variant(const QString& experiment) const
{
    const auto found = experiments.constFind(experiment);
    if (found == experiments.cend())
        return std::nullopt;
    return *found;
}

bool RemoteConfig::isIn(const QString& experiment, const QString& variantName) const
{
    const auto found = experiments.constFind(experiment);
    // A missing experiment is never "in" any variant, not even an empty name.
    return found != experiments.cend() && *found == variantName;
}

QJsonObject RemoteConfig::encode() const
{
    QJsonObject valueObject;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        valueObject.insert(it.key(), it.value().encode());
    QJsonObject experimentObject;
    for (auto it = experiments.cbegin(); it != experiments.cend(); ++it)
        experimentObject.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("values"), valueObject},
                       {QStringLiteral("experiments"), experimentObject},
                       {QStringLiteral("fetchedAt"), millisecondsSince1970(fetchedAt)}};
}

RemoteConfig RemoteConfig::decode(const QJsonValue& json)
{
    if (!json.isObject())
        throw DecodingError(QStringLiteral("a remote configuration is not an object"));
    const QJsonObject object = json.toObject();
    RemoteConfig config;
    // "values" must be present and an object; a missing key throws with the message naming
    // "values".
    config.values = decodeJSONObject(object.value(QStringLiteral("values")), QStringLiteral("values"));
    config.experiments = decodeTextObject(object.value(QStringLiteral("experiments")), QStringLiteral("experiments"));
    const QJsonValue fetchedAt = object.value(QStringLiteral("fetchedAt"));
    if (!fetchedAt.isDouble())
        throw DecodingError(QStringLiteral("\"fetchedAt\" is not a number"));
    config.fetchedAt = dateFromMillisecondsSince1970(fetchedAt.toDouble());
    return config;
}

} // namespace DaroduvKitCore

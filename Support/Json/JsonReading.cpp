/*
 * Implements the strict JSON readers. Each decode specialization first checks the JSON type and
 * throws a typeMismatch naming the key, then checks the range or format where the type needs it.
 * requiredValue tells an absent key from an explicit null, and the header's required and optional
 * templates build on it. enumCase reads a single-key case object, and parseObject reads a whole
 * document.
 */
#include "Support/Json/JsonReading.h"

#include "Support/Ids.h"

#include <cmath>

namespace Support::Json {

namespace {
// Every type check funnels through here, so the detail reads, for example, "expected a whole
// number", and JsonError appends the key.
[[noreturn]] void mismatch(const QString& key, const char* expected)
{
    throw JsonError(JsonError::Kind::typeMismatch, key, QStringLiteral("expected %1").arg(QLatin1String(expected)));
}
} // namespace

template<>
bool decode<bool>(const QJsonValue& value, const QString& key)
{
    if (!value.isBool())
        mismatch(key, "a Boolean");
    return value.toBool();
}

template<>
qint64 decode<qint64>(const QJsonValue& value, const QString& key)
{
    if (!value.isDouble())
        mismatch(key, "a whole number");
    // The checks run on the double before any conversion, so 1.5, NaN and 1e20 fail as
    // dataCorrupted before toInteger is reached. -2^63 itself passes because it is exactly
    // representable.
    const double number = value.toDouble();
    // 2^63 is not representable as qint64; anything at or past it is out of range.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("%1 is not a whole number").arg(number));
    return value.toInteger();
}

template<>
int decode<int>(const QJsonValue& value, const QString& key)
{
    // Reuses the qint64 check for wholeness, then narrows. For example, 3000000000 passes as a
    // qint64 but fails here as not fitting.
    const qint64 number = decode<qint64>(value, key);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("%1 does not fit").arg(number));
    return int(number);
}

template<>
double decode<double>(const QJsonValue& value, const QString& key)
{
    if (!value.isDouble())
        mismatch(key, "a number");
    return value.toDouble();
}

template<>
QString decode<QString>(const QJsonValue& value, const QString& key)
{
    if (!value.isString())
        mismatch(key, "a string");
    return value.toString();
}

template<>
Date decode<Date>(const QJsonValue& value, const QString& key)
{
    // A stored date is the raw reference-date seconds, so no conversion from Unix time happens
    // here.
    return Date{decode<double>(value, key)};
}

template<>
QUuid decode<QUuid>(const QJsonValue& value, const QString& key)
{
    // Ids::parse is strict, so a braced or hyphen-less form is a string that still fails here as
    // dataCorrupted.
    const auto id = Ids::parse(decode<QString>(value, key));
    if (!id)
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("invalid UUID string"));
    return *id;
}

template<>
QUrl decode<QUrl>(const QJsonValue& value, const QString& key)
{
    const QString text = decode<QString>(value, key);
    const QUrl url(text, QUrl::StrictMode);
    // StrictMode refuses malformed text. The relative check refuses text such as "/path" or
    // "example.com", which parses but has no scheme.
    if (!url.isValid() || url.isRelative())
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("invalid URL string"));
    return url;
}

template<>
QJsonObject decode<QJsonObject>(const QJsonValue& value, const QString& key)
{
    if (!value.isObject())
        mismatch(key, "an object");
    return value.toObject();
}

template<>
QJsonArray decode<QJsonArray>(const QJsonValue& value, const QString& key)
{
    if (!value.isArray())
        mismatch(key, "an array");
    return value.toArray();
}

const QJsonValue requiredValue(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // QJsonObject::value gives undefined for a missing key, so absence and an explicit null fail
    // with different kinds.
    if (value.isUndefined())
        throw JsonError(JsonError::Kind::keyNotFound, key, QStringLiteral("no value associated with key"));
    if (value.isNull())
        throw JsonError(JsonError::Kind::valueNotFound, key, QStringLiteral("null where a value is required"));
    return value;
}

EnumCase enumCase(const QJsonValue& value, const QString& key)
{
    const QJsonObject object = decode<QJsonObject>(value, key);
    if (object.size() != 1)
        // The platform's exact text; the key is kept apart so the message stays that text.
        throw JsonError(JsonError::Kind::dataCorrupted, {}, QStringLiteral("Invalid number of keys found, expected one."));
    // With exactly one member, begin() is that member. Its name becomes the case and is also the
    // key named in errors about its payload.
    const QString name = object.begin().key();
    return EnumCase{name, decode<QJsonObject>(object.begin().value(), name)};
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A syntax error carries Qt's own description and no key. A valid array or scalar document
    // fails instead as a typeMismatch.
    if (parseError.error != QJsonParseError::NoError)
        throw JsonError(JsonError::Kind::dataCorrupted, {}, parseError.errorString());
    if (!document.isObject())
        throw JsonError(JsonError::Kind::typeMismatch, {}, QStringLiteral("expected an object at the top level"));
    return document.object();
}

} // namespace Support::Json

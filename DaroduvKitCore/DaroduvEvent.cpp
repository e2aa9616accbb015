/*
 * Converts analytics events to and from JSON objects. Encoding writes the required fields, then
 * each optional field only when it is set, then a props object. Decoding demands the same required
 * fields with their JSON types and throws DecodingError on the first mismatch, so a malformed
 * event fails whole rather than loading in part.
 */
#include "DaroduvKitCore/DaroduvEvent.h"

#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/JSONValue.h"

#include <cmath>

namespace DaroduvKitCore {

namespace {

// This is 2^63; doubles at or above it, or below its negative, do not fit a qint64.
constexpr double eventInt64Bound = 9223372036854775808.0;

QString eventText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw DecodingError(QStringLiteral("event field \"%1\" is missing or not a string").arg(key));
    return value.toString();
}

std::optional<QString> optionalEventText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Missing and null both read as none, matching encode, which leaves unset fields out.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw DecodingError(QStringLiteral("event field \"%1\" is not a string").arg(key));
    return value.toString();
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < -eventInt64Bound
        || number >= eventInt64Bound)
        return std::nullopt;
    // Integers the parser kept exactly come back exactly.
    return value.toInteger(static_cast<qint64>(number));
}

std::optional<qint64> optionalEventInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const auto number = wholeNumber(value);
    if (!number)
        throw DecodingError(QStringLiteral("event field \"%1\" is not an integer").arg(key));
    return number;
}

} // namespace

QJsonValue encodePropValue(const PropValue& value)
{
    // Each PropValue alternative goes straight into the QJsonValue constructor that fits its type.
    return std::visit([](const auto& payload) { return QJsonValue(payload); }, value);
}

// A whole number decodes as an integer even if it was a double, so a property of 2.0 comes back as
// 2, while other numbers stay doubles. Arrays, objects and null are refused.
PropValue decodePropValue(const QJsonValue& json)
{
    if (json.isBool())
        return json.toBool();
    if (json.isDouble()) {
        if (const auto integer = wholeNumber(json))
            return *integer;
        return json.toDouble();
    }
    if (json.isString())
        return json.toString();
    throw DecodingError(QStringLiteral("a property value is not a scalar"));
}

QJsonObject DaroduvEvent::encode() const
{
    // at is written as milliseconds since 1970, the form that decode turns back into a date.
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("at"), millisecondsSince1970(at)},
        {QStringLiteral("firstToday"), firstToday},
        {QStringLiteral("appUserID"), appUserID},
    };
    insertOptionalFields(object);
    // props is written even when it is empty, because decode requires it.
    object.insert(QStringLiteral("props"), encodedProps());
    return object;
}

void DaroduvEvent::insertOptionalFields(QJsonObject& object) const
{
    if (sessionId)
        object.insert(QStringLiteral("sessionId"), *sessionId);
    if (sessionSeq)
        object.insert(QStringLiteral("sessionSeq"), *sessionSeq);
    if (screen)
        object.insert(QStringLiteral("screen"), *screen);
    if (previousScreen)
        object.insert(QStringLiteral("previousScreen"), *previousScreen);
    if (durationMs)
        object.insert(QStringLiteral("durationMs"), *durationMs);
}

QJsonObject DaroduvEvent::encodedProps() const
{
    QJsonObject propObject;
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        propObject.insert(it.key(), encodePropValue(it.value()));
    return propObject;
}

DaroduvEvent DaroduvEvent::decode(const QJsonValue& json)
{
    if (!json.isObject())
        throw DecodingError(QStringLiteral("an event is not an object"));
    const QJsonObject object = json.toObject();
    DaroduvEvent event;
    event.id = eventText(object, QStringLiteral("id"));
    event.name = eventText(object, QStringLiteral("name"));
    const QJsonValue at = object.value(QStringLiteral("at"));
    // at accepts any JSON number, including fractional milliseconds.
    if (!at.isDouble())
        throw DecodingError(QStringLiteral("event field \"at\" is missing or not a number"));
    event.at = dateFromMillisecondsSince1970(at.toDouble());
    const QJsonValue firstToday = object.value(QStringLiteral("firstToday"));
    if (!firstToday.isBool())
        throw DecodingError(QStringLiteral("event field \"firstToday\" is missing or not a Boolean"));
    event.firstToday = firstToday.toBool();
    event.appUserID = eventText(object, QStringLiteral("appUserID"));
    event.sessionId = optionalEventText(object, QStringLiteral("sessionId"));
    event.sessionSeq = optionalEventInteger(object, QStringLiteral("sessionSeq"));
    event.screen = optionalEventText(object, QStringLiteral("screen"));
    event.previousScreen = optionalEventText(object, QStringLiteral("previousScreen"));
    event.durationMs = optionalEventInteger(object, QStringLiteral("durationMs"));
    const QJsonValue props = object.value(QStringLiteral("props"));
    if (!props.isObject())
        throw DecodingError(QStringLiteral("event field \"props\" is missing or not an object"));
    const QJsonObject propObject = props.toObject();
    for (auto it = propObject.constBegin(); it != propObject.constEnd(); ++it)
        event.props.insert(it.key(), decodePropValue(it.value()));
    return event;
}

} // namespace DaroduvKitCore

/*
 * Reads text fields from a push payload, whether the app's data sits under "custom" > "a" or at
 * the top level. dataDictionary() finds the data, textValue() turns a string or JSON number into
 * text, and pushText() looks for the alert in the platform part before the data.
 */
#include "Domain/App/PushPayload.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

namespace Domain::PushPayloadReading {

QJsonObject dataDictionary(const PushPayload& payload)
{
    const QJsonValue custom = payload.value(QStringLiteral("custom"));
    if (custom.isObject()) {
        const QJsonValue data = custom.toObject().value(QStringLiteral("a"));
        if (data.isObject())
            return data.toObject();
    }
    return payload;
}

std::optional<QString> textValue(const QJsonValue& value)
{
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    if (!value.isDouble())
        return std::nullopt;
    // Whole numbers keep every digit; a number with a fraction is written as briefly as it reads back.
    const QVariant number = value.toVariant();
    // Integers held as integers print from the 64-bit value, so no digit is lost to a double.
    if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
        return QString::number(number.toLongLong());
    const double real = value.toDouble();
    if (!std::isfinite(real))
        return std::nullopt;
    // Whole doubles below 2^53 in size print as integers, so 1e6 gives "1000000"; fractions and
    // larger values use the shortest text that reads back to the same double.
    if (real == std::trunc(real) && std::abs(real) < 9.007199254740992e15)
        return QString::number(qint64(real));
    return QString::number(real, 'g', QLocale::FloatingPointShortest);
}

QString pushText(const PushPayload& payload)
{
    const QJsonValue aps = payload.value(QStringLiteral("aps"));
    if (aps.isObject()) {
        const QJsonValue alert = aps.toObject().value(QStringLiteral("alert"));
        if (alert.isString())
            return alert.toString();
        if (alert.isObject()) {
            const QJsonValue body = alert.toObject().value(QStringLiteral("body"));
            if (body.isString())
                return body.toString();
        }
    }
    return textValue(dataDictionary(payload).value(QStringLiteral("alert"))).value_or(QString());
}

} // namespace Domain::PushPayloadReading

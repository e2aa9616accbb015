#pragma once

#include "Support/Date.h"
#include "Support/Json/JsonError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUrl>
#include <QUuid>
#include <optional>

// Strict reading of the domain's stored JSON: required members must be present and non-null, optional
// members treat null as absent, numbers that must be whole refuse fractions, and a mismatch names its key.
namespace Support::Json {

// Reads one value of type T; `key` only names it in errors.
template<typename T>
T decode(const QJsonValue& value, const QString& key);

template<> bool decode<bool>(const QJsonValue& value, const QString& key);
template<> qint64 decode<qint64>(const QJsonValue& value, const QString& key);
template<> int decode<int>(const QJsonValue& value, const QString& key);
template<> double decode<double>(const QJsonValue& value, const QString& key);
template<> QString decode<QString>(const QJsonValue& value, const QString& key);
template<> Date decode<Date>(const QJsonValue& value, const QString& key);       // a double
template<> QUuid decode<QUuid>(const QJsonValue& value, const QString& key);     // text, either case
template<> QUrl decode<QUrl>(const QJsonValue& value, const QString& key);       // absolute URL text
template<> QJsonObject decode<QJsonObject>(const QJsonValue& value, const QString& key);
template<> QJsonArray decode<QJsonArray>(const QJsonValue& value, const QString& key);

// Throws keyNotFound when absent and valueNotFound when null.
const QJsonValue requiredValue(const QJsonObject& object, const QString& key);

template<typename T>
T required(const QJsonObject& object, const QString& key)
{
    return decode<T>(requiredValue(object, key), key);
}

template<typename T>
std::optional<T> optional(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return decode<T>(value, key);
}

// With a reader of our own for nested records: `read(const QJsonValue&)`.
template<typename Reader>
auto requiredWith(const QJsonObject& object, const QString& key, Reader read)
{
    return read(requiredValue(object, key));
}

template<typename Reader>
auto optionalWith(const QJsonObject& object, const QString& key, Reader read)
    -> std::optional<decltype(read(QJsonValue()))>
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return read(value);
}

template<typename Reader>
auto listWith(const QJsonValue& value, const QString& key, Reader read) -> QList<decltype(read(QJsonValue()))>
{
    QList<decltype(read(QJsonValue()))> items;
    const QJsonArray array = decode<QJsonArray>(value, key);
    items.reserve(array.size());
    for (const QJsonValue& element : array)
        items.append(read(element));
    return items;
}

// An enumeration case with values, stored as {"name": {"_0": ..., "label": ...}}; a case without values
// as {"name": {}}. Exactly one key, else "Invalid number of keys found, expected one.".
struct EnumCase {
    QString name;
    QJsonObject values;
};
EnumCase enumCase(const QJsonValue& value, const QString& key = {});

// Parses a whole document whose top level is an object.
QJsonObject parseObject(const QByteArray& bytes);

} // namespace Support::Json

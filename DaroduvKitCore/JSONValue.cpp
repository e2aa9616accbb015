/*
 * Wraps one QJsonValue that defaults to null. Factory functions build values from plain data and
 * nested lists or maps, and typed readers extract them again. anyValue converts recursively to
 * QVariant, and equality compares by kind first. decode is the gate for parsed JSON: only an
 * undefined value, such as the result of looking up a missing object key, is refused.
 */
#include "DaroduvKitCore/JSONValue.h"

#include <QJsonArray>
#include <QJsonObject>

namespace DaroduvKitCore {

JSONValue JSONValue::array(const QList<JSONValue>& elements)
{
    QJsonArray json;
    for (const JSONValue& element : elements)
        json.append(element.m_json);
    return JSONValue(json);
}

JSONValue JSONValue::object(const QMap<QString, JSONValue>& members)
{
    QJsonObject json;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        json.insert(it.key(), it.value().m_json);
    return JSONValue(json);
}

JSONValue JSONValue::decode(const QJsonValue& json)
{
    if (json.isUndefined())
        throw DecodingError(QStringLiteral("Unsupported JSON"));
    return JSONValue(json);
}

JSONValue::Kind JSONValue::kind() const
{
    switch (m_json.type()) {
    case QJsonValue::String:
        return Kind::string;
    case QJsonValue::Double:
        return Kind::number;
    case QJsonValue::Bool:
        return Kind::boolean;
    case QJsonValue::Array:
        return Kind::array;
    case QJsonValue::Object:
        return Kind::object;
    // Null, and any other type, reports null.
    default:
        return Kind::null;
    }
}

std::optional<QString> JSONValue::stringValue() const
{
    // The typed readers never convert across kinds: the number 1 gives no boolValue, and the
    // string "1" gives no doubleValue.
    return m_json.isString() ? std::optional(m_json.toString()) : std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    return m_json.isBool() ? std::optional(m_json.toBool()) : std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const
{
    return m_json.isDouble() ? std::optional(m_json.toDouble()) : std::nullopt;
}

QList<JSONValue> JSONValue::arrayValue() const
{
    QList<JSONValue> elements;
    // toArray() gives an empty array for a non-array, so arrayValue of a string is empty.
    // objectValue behaves the same way.
    for (const QJsonValue& element : m_json.toArray())
        elements.append(JSONValue(element));
    return elements;
}

QMap<QString, JSONValue> JSONValue::objectValue() const
{
    QMap<QString, JSONValue> members;
    const QJsonObject object = m_json.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.insert(it.key(), JSONValue(it.value()));
    return members;
}

QVariant JSONValue::anyValue() const
{
    switch (kind()) {
    case Kind::string:
        return m_json.toString();
    case Kind::number:
        // Numbers come back as double even when whole: 3 becomes 3.0.
        return m_json.toDouble();
    case Kind::boolean:
        return m_json.toBool();
    case Kind::array: {
        QVariantList list;
        for (const JSONValue& element : arrayValue())
            list.append(element.anyValue());
        return list;
    }
    case Kind::object: {
        QVariantMap map;
        const auto members = objectValue();
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            map.insert(it.key(), it.value().anyValue());
        return map;
    }
    case Kind::null:
        break;
    }
    // Null becomes a QVariant holding std::nullptr_t, which is distinct from an invalid QVariant.
    return QVariant::fromValue(nullptr);
}

bool JSONValue::operator==(const JSONValue& other) const
{
    const Kind mine = kind();
    if (mine != other.kind())
        return false;
    switch (mine) {
    case Kind::string:
        // NFC makes precomposed and decomposed accents equal: U+00E9 matches "e" followed by
        // U+0301.
        return m_json.toString().normalized(QString::NormalizationForm_C)
            == other.m_json.toString().normalized(QString::NormalizationForm_C);
    case Kind::number:
        return m_json.toDouble() == other.m_json.toDouble();
    case Kind::boolean:
        return m_json.toBool() == other.m_json.toBool();
    case Kind::array:
        // Elements compare through this operator recursively. QMap equality walks keys in sorted
        // order, so the key order of the source JSON does not matter.
        return arrayValue() == other.arrayValue();
    case Kind::object:
        return objectValue() == other.objectValue();
    case Kind::null:
        return true;
    }
    return false;
}

QMap<QString, JSONValue> decodeJSONObject(const QJsonValue& json, const QString& key)
{
    // The kind is checked first so that a missing or wrong value reports the caller's key, not the
    // generic "Unsupported JSON".
    if (!json.isObject())
        throw DecodingError(QStringLiteral("\"%1\" is not an object").arg(key));
    return JSONValue::decode(json).objectValue();
}

} // namespace DaroduvKitCore

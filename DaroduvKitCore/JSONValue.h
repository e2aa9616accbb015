#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace DaroduvKitCore {

// A free-form JSON value from the kit's server: string, number (a double, integers too), bool, array, object
// or null. Coded as the bare JSON value.
class JSONValue {
public:
    enum class Kind { string, number, boolean, array, object, null };

    JSONValue() = default; // null
    static JSONValue string(const QString& text) { return JSONValue(QJsonValue(text)); }
    static JSONValue number(double value) { return JSONValue(QJsonValue(value)); }
    static JSONValue boolean(bool value) { return JSONValue(QJsonValue(value)); }
    static JSONValue null() { return JSONValue(); }
    static JSONValue array(const QList<JSONValue>& elements);
    static JSONValue object(const QMap<QString, JSONValue>& members);

    // Throws DecodingError("Unsupported JSON") for an undefined value.
    static JSONValue decode(const QJsonValue& json);
    QJsonValue encode() const { return m_json; }

    Kind kind() const;
    std::optional<QString> stringValue() const;
    std::optional<bool> boolValue() const;
    std::optional<double> doubleValue() const;
    QList<JSONValue> arrayValue() const;
    QMap<QString, JSONValue> objectValue() const;
    // Plain values: QString, double, bool, QVariantList, QVariantMap, and std::nullptr_t for null.
    QVariant anyValue() const;

    // Same kind and equal payloads: texts up to canonical equivalence, numbers by floating-point equality,
    // objects regardless of key order.
    bool operator==(const JSONValue& other) const;

private:
    explicit JSONValue(QJsonValue json) : m_json(std::move(json)) {}
    QJsonValue m_json{QJsonValue::Null};
};

// A reply or stored value that does not have the expected shape.
class DecodingError : public std::exception {
public:
    explicit DecodingError(QString description) : m_text(description.toUtf8()) {}
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QByteArray m_text;
};

QMap<QString, JSONValue> decodeJSONObject(const QJsonValue& json, const QString& key);

} // namespace DaroduvKitCore

#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

namespace DataLayer {

// A dynamic JSON value for request bodies. Written to JSON only, never read.
class JSONValue {
public:
    enum class Kind { string, int_, double_, bool_, null, array, object };
    using Array = QList<JSONValue>;
    using Object = QMap<QString, JSONValue>;

    // The literal forms: a text, an integer or a Boolean.
    JSONValue(QString text);
    JSONValue(const char* text);
    JSONValue(qint64 value);
    JSONValue(int value);
    JSONValue(bool value);

    static JSONValue number(double value);
    static JSONValue null();
    static JSONValue array(Array items);
    static JSONValue object(Object members);

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    qint64 integer() const { return m_integer; }
    double real() const { return m_real; }
    bool boolean() const { return m_bool; }
    const Array& items() const;
    const Object& members() const;

    // Throws Support::Json::JsonError for a double that JSON cannot hold (NaN, infinity).
    QJsonValue toJson() const;

    // By kind and payload; doubles by numeric equality.
    bool operator==(const JSONValue& other) const;

private:
    JSONValue() = default;

    Kind m_kind = Kind::null;
    QString m_text;
    qint64 m_integer = 0;
    double m_real = 0;
    bool m_bool = false;
    std::shared_ptr<const Array> m_items;
    std::shared_ptr<const Object> m_members;
};

size_t qHash(const JSONValue& value, size_t seed = 0);

} // namespace DataLayer

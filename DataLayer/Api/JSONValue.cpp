/*
 * Holds one JSON value as a tagged union: m_kind picks which payload field is meaningful, and the
 * others keep their defaults. Arrays and objects are held through shared pointers to const lists,
 * so copying a JSONValue shares the children instead of copying them. toJson converts recursively
 * into Qt's JSON types for writing. operator== and qHash follow the same kind-then-payload rule,
 * so equal values hash alike.
 */
#include "DataLayer/Api/JSONValue.h"

#include "Support/Json/JsonWriting.h"

#include <QJsonArray>
#include <QJsonObject>

namespace DataLayer {

JSONValue::JSONValue(QString text) : m_kind(Kind::string), m_text(std::move(text)) {}
JSONValue::JSONValue(const char* text) : JSONValue(QString::fromUtf8(text)) {}
JSONValue::JSONValue(qint64 value) : m_kind(Kind::int_), m_integer(value) {}
JSONValue::JSONValue(int value) : JSONValue(qint64(value)) {}
JSONValue::JSONValue(bool value) : m_kind(Kind::bool_), m_bool(value) {}

// There is no double constructor, so a double must go through this named factory; the payload is
// set on a default-constructed null value.
JSONValue JSONValue::number(double value)
{
    JSONValue result;
    result.m_kind = Kind::double_;
    result.m_real = value;
    return result;
}

JSONValue JSONValue::null()
{
    return JSONValue();
}

JSONValue JSONValue::array(Array items)
{
    JSONValue result;
    result.m_kind = Kind::array;
    // Stored as a const shared list: copies of the value share it, and none of them can change it.
    result.m_items = std::make_shared<const Array>(std::move(items));
    return result;
}

JSONValue JSONValue::object(Object members)
{
    JSONValue result;
    result.m_kind = Kind::object;
    result.m_members = std::make_shared<const Object>(std::move(members));
    return result;
}

const JSONValue::Array& JSONValue::items() const
{
    static const Array empty;
    // Any kind other than array answers with a shared empty list, never a dangling reference.
    return m_items ? *m_items : empty;
}

const JSONValue::Object& JSONValue::members() const
{
    static const Object empty;
    return m_members ? *m_members : empty;
}

QJsonValue JSONValue::toJson() const
{
    switch (m_kind) {
    case Kind::string:
        return m_text;
    case Kind::int_:
        return m_integer;
    case Kind::double_:
        // The only case that can throw, for a NaN or infinite double; the throw propagates through
        // any enclosing array or object.
        return Support::Json::number(m_real);
    case Kind::bool_:
        return m_bool;
    case Kind::null:
        return QJsonValue::Null;
    case Kind::array: {
        QJsonArray array;
        for (const JSONValue& item : items())
            array.append(item.toJson());
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        // Members are visited in key order, as QMap keeps them.
        for (auto it = members().cbegin(); it != members().cend(); ++it)
            object.insert(it.key(), it.value().toJson());
        return object;
    }
    }
    return QJsonValue::Null;
}

bool JSONValue::operator==(const JSONValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::string:
        return m_text == other.m_text;
    case Kind::int_:
        return m_integer == other.m_integer;
    case Kind::double_:
        // Numeric comparison: 0.0 equals -0.0, and a NaN equals nothing, itself included.
        return m_real == other.m_real;
    case Kind::bool_:
        return m_bool == other.m_bool;
    case Kind::null:
        return true;
    case Kind::array:
        return items() == other.items();
    case Kind::object:
        return members() == other.members();
    }
    return false;
}

size_t qHash(const JSONValue& value, size_t seed)
{
    // Mixing the kind in first keeps the integer 1, the double 1.0 and true apart, as operator==
    // does.
    seed = ::qHash(int(value.kind()), seed);
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return ::qHash(value.text(), seed);
    case JSONValue::Kind::int_:
        return ::qHash(value.integer(), seed);
    case JSONValue::Kind::double_:
        // 0.0 and -0.0 are equal, so they must hash alike.
        return ::qHash(value.real() == 0 ? 0.0 : value.real(), seed);
    case JSONValue::Kind::bool_:
        return ::qHash(value.boolean(), seed);
    case JSONValue::Kind::null:
        return seed;
    case JSONValue::Kind::array:
        // Chained in order, so the same items in another order usually hash differently, matching
        // list equality.
        for (const JSONValue& item : value.items())
            seed = qHash(item, seed);
        return seed;
    case JSONValue::Kind::object:
        for (auto it = value.members().cbegin(); it != value.members().cend(); ++it)
            seed = qHash(it.value(), ::qHash(it.key(), seed));
        return seed;
    }
    return seed;
}

} // namespace DataLayer

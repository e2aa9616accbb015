#pragma once

#include "Support/Json/JsonError.h"
#include "Support/Json/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Reading of the server's wire records, as the platform's default JSON decoder reads them: keys match exactly,
// undeclared keys are ignored, an optional member may be missing or null, a required member must be present,
// and a present value of the wrong kind fails the whole record. Failures are Support::Json::JsonError naming
// the key; the answer decoders turn them into APIError::decoding.
//
// A record type R is readable when it has `static R fromJson(const QJsonValue&)`. The lenient scalars accept
// null themselves; every other reader refuses null with valueNotFound.
namespace DataLayer::Wire {

using Support::Json::JsonError;

template<typename T>
struct Reader {
    static T read(const QJsonValue& value, const QString& key)
    {
        if constexpr (requires { T::fromJson(value); }) {
            return T::fromJson(value);
        } else {
            if (value.isNull())
                throw JsonError(JsonError::Kind::valueNotFound, key, QStringLiteral("expected a value but found null"));
            return Support::Json::decode<T>(value, key);
        }
    }
};

template<typename T>
T read(const QJsonValue& value, const QString& key = {})
{
    return Reader<T>::read(value, key);
}

// A present key; null reaches the reader.
template<typename T>
T required(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw JsonError(JsonError::Kind::keyNotFound, key, QStringLiteral("no value associated with the key"));
    return read<T>(it.value(), key);
}

// None when the key is missing or null.
template<typename T>
std::optional<T> optional(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it.value().isNull())
        return std::nullopt;
    return read<T>(it.value(), key);
}

// The object a record is read from; `record` names it in errors.
QJsonObject object(const QJsonValue& value, const QString& record);

template<typename T>
struct Reader<QList<T>> {
    static QList<T> read(const QJsonValue& value, const QString& key)
    {
        if (value.isNull())
            throw JsonError(JsonError::Kind::valueNotFound, key, QStringLiteral("expected a list but found null"));
        if (!value.isArray())
            throw JsonError(JsonError::Kind::typeMismatch, key, QStringLiteral("expected a list"));
        const QJsonArray array = value.toArray();
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(Reader<T>::read(array.at(i), QStringLiteral("%1[%2]").arg(key).arg(i)));
        return items;
    }
};

template<typename T>
struct Reader<QMap<QString, T>> {
    static QMap<QString, T> read(const QJsonValue& value, const QString& key)
    {
        if (value.isNull())
            throw JsonError(JsonError::Kind::valueNotFound, key, QStringLiteral("expected a map but found null"));
        if (!value.isObject())
            throw JsonError(JsonError::Kind::typeMismatch, key, QStringLiteral("expected a map"));
        const QJsonObject members = value.toObject();
        QMap<QString, T> map;
        for (auto it = members.constBegin(); it != members.constEnd(); ++it)
            map.insert(it.key(), Reader<T>::read(it.value(), it.key()));
        return map;
    }
};

// An element that may be null.
template<typename T>
struct Reader<std::optional<T>> {
    static std::optional<T> read(const QJsonValue& value, const QString& key)
    {
        if (value.isNull())
            return std::nullopt;
        return Reader<T>::read(value, key);
    }
};

template<>
struct Reader<QJsonValue> {
    static QJsonValue read(const QJsonValue& value, const QString&) { return value; }
};

// The whole answer as one JSON value (an object, a list or a single value). Throws JsonError.
QJsonValue parseAnswer(const QByteArray& bytes);

} // namespace DataLayer::Wire

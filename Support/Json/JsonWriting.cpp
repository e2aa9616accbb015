/*
 * Turns domain values into JSON values and compact UTF-8 bytes. Dates go out as raw reference-date
 * seconds and UUIDs as Ids::text, the forms the readers expect.
 */
#include "Support/Json/JsonWriting.h"

#include "Support/Ids.h"

#include <QJsonDocument>
#include <cmath>

namespace Support::Json {

QJsonValue number(double value, const QString& key)
{
    // A NaN or infinity throws invalidValue naming the key, so no document is ever built with it.
    if (!std::isfinite(value))
        throw JsonError(JsonError::Kind::invalidValue, key, QStringLiteral("%1 is not a finite number").arg(value));
    return QJsonValue(value);
}

QJsonValue date(const Date& value, const QString& key)
{
    return number(value.secondsSinceReferenceDate, key);
}

QJsonValue uuid(const QUuid& value)
{
    return Ids::text(value);
}

QJsonValue url(const QUrl& value)
{
    return value.toString(QUrl::FullyEncoded);
}

QJsonObject enumCase(const QString& name, const QJsonObject& values)
{
    // An empty values object gives {"name": {}}, the stored form of a case without values.
    return QJsonObject{{name, values}};
}

QByteArray encode(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray encode(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace Support::Json

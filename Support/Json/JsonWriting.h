#pragma once

#include "Support/Date.h"
#include "Support/Json/JsonError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>
#include <optional>

// Writing of the domain's stored JSON. Numbers must be finite: NaN and infinity are refused (the platform's
// encoder throws; writing null would corrupt the document).
namespace Support::Json {

QJsonValue number(double value, const QString& key = {});
inline QJsonValue number(qint64 value) { return QJsonValue(value); }
inline QJsonValue number(int value) { return QJsonValue(value); }
QJsonValue date(const Date& value, const QString& key = {});
QJsonValue uuid(const QUuid& value);
QJsonValue url(const QUrl& value);

// {"name": values}
QJsonObject enumCase(const QString& name, const QJsonObject& values = {});

// Writes the key only when the value is present, as the platform's encoder does for optionals.
template<typename T, typename Writer>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value, Writer write)
{
    if (value)
        object.insert(key, write(*value));
}

// Compact UTF-8 text of a document.
QByteArray encode(const QJsonObject& object);
QByteArray encode(const QJsonArray& array);

} // namespace Support::Json

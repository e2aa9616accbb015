/*
 * Turns a server answer's raw bytes into one JSON value, and checks that a value is an object
 * before a record is read from it. Both report failure by throwing JsonError: dataCorrupted for
 * bytes that do not parse, valueNotFound or typeMismatch for a value that is not an object.
 */
#include "DataLayer/Api/WireReading.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace DataLayer::Wire {

QJsonObject object(const QJsonValue& value, const QString& record)
{
    if (value.isNull())
        throw JsonError(JsonError::Kind::valueNotFound, record, QStringLiteral("expected an object but found null"));
    if (!value.isObject())
        throw JsonError(JsonError::Kind::typeMismatch, record, QStringLiteral("expected an object"));
    return value.toObject();
}

QJsonValue parseAnswer(const QByteArray& bytes)
{
    // Wrapped in a list, so that a single value at the top parses as well.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &error);
    // The size check refuses input that is not exactly one value: "1,2" becomes "[1,2]" with two
    // elements, and empty bytes become "[]" with none.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not one JSON value");
        throw JsonError(JsonError::Kind::dataCorrupted, {},
                        QStringLiteral("The given data was not valid JSON: %1").arg(reason));
    }
    return document.array().at(0);
}

} // namespace DataLayer::Wire

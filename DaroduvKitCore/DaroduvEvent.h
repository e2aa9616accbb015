#pragma once

#include "Support/Date.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

namespace DaroduvKitCore {

// A property value: string, double, int or bool, in that order. Coded as a bare JSON scalar.
using PropValue = std::variant<QString, double, qint64, bool>;

QJsonValue encodePropValue(const PropValue& value);
// Tries a Boolean, an integer, a floating-point number and a string; throws DecodingError for anything else.
PropValue decodePropValue(const QJsonValue& json);

// An analytics event as the kit queues, stores and uploads it.
struct DaroduvEvent {
    QString id;
    QString name;
    Support::Date at;
    std::optional<QString> sessionId;
    std::optional<qint64> sessionSeq;
    bool firstToday = false;
    std::optional<QString> screen;
    std::optional<QString> previousScreen;
    std::optional<qint64> durationMs;
    QMap<QString, PropValue> props;
    QString appUserID;

    // The stored form: the field names as keys, absent optionals left out, "at" in milliseconds since 1970.
    QJsonObject encode() const;
    // The optional fields that are present, as both the stored and the upload form write them.
    void insertOptionalFields(QJsonObject& object) const;
    QJsonObject encodedProps() const;
    // Throws DecodingError when a required field is missing or of the wrong type.
    static DaroduvEvent decode(const QJsonValue& json);

    bool operator==(const DaroduvEvent&) const = default;
};

} // namespace DaroduvKitCore

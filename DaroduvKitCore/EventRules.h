#pragma once

#include "DaroduvKitCore/DaroduvEvent.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <chrono>
#include <optional>

namespace DaroduvKitCore::EventRules {

constexpr qsizetype maximumNameLength = 48;
constexpr qsizetype maximumPropertyKeyLength = 40;
constexpr qsizetype maximumScreenNameLength = 64;
constexpr qsizetype maximumStringValueLength = 200;
constexpr qsizetype maximumProperties = 20;
constexpr qsizetype maximumDayEntries = 200;
constexpr qsizetype batchSize = 50;

// Trimmed names that pass the kit's rules, or none. Lengths count characters (grapheme clusters).
std::optional<QString> eventName(const std::optional<QString>& name);
std::optional<QString> propertyKey(const QString& key);
std::optional<QString> screenName(const std::optional<QString>& name);

// A property value from an app value (text, Boolean, integer or finite floating-point number), or none.
std::optional<PropValue> propValue(const QVariant& value);
// At most 20 accepted properties, taken in ascending order of their keys; rejected ones are dropped silently.
QMap<QString, PropValue> properties(const std::optional<QVariantMap>& values);

// Milliseconds since 1970 in base 36, "_", and 40 random bits in base 36 padded to 8 digits.
QString makeID(Support::Date at);
// "yyyy-MM-dd" of the date in that time zone.
QString dayKey(Support::Date date, const QTimeZone& zone);

struct SeenMark {
    bool firstToday = false;
    QMap<QString, QString> days;
};
// Whether `key` is new today, and the day table with today's mark (only the last three days kept, at most 200).
SeenMark markSeen(const QString& key, Support::Date at, const QTimeZone& zone, QMap<QString, QString> days);

// The upload form of an event (its user travels in the request path).
QJsonObject wireEvent(const DaroduvEvent& event, const QString& environment);

// Consecutive events of one user, at most 50 a batch, in order.
QList<QList<DaroduvEvent>> batches(const QList<DaroduvEvent>& events);
// The retry delay after `attempt` failed uploads: 1, 5, 30, 120, 900 seconds plus `jitter` (0 to 1) of 25 %.
std::chrono::milliseconds backoff(qint64 attempt, double jitter);
// The same with a uniformly drawn jitter.
std::chrono::milliseconds backoff(qint64 attempt);

struct DeviceFields {
    std::optional<QString> osVersion;
    std::optional<QString> deviceModel;
    std::optional<QString> locale;

    static DeviceFields current();
    // "osVersion", "deviceModel", "locale": the ones present.
    QJsonObject dictionary() const;

    bool operator==(const DeviceFields&) const = default;
};

} // namespace DaroduvKitCore::EventRules

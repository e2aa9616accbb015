#pragma once

#include "Platform/Settings.h"
#include "Support/Date.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace DaroduvKitCore {

// The kit's small persistent memory: values in one settings suite under "vossa." + the API key's last 8
// characters + "." (the whole key when shorter). Copies address the same stored values. Nothing here fails:
// unreadable values read as absent, values that cannot be written are dropped.
struct DaroduvStorage {
    std::shared_ptr<Platform::Settings> defaults;
    QString prefix;

    DaroduvStorage(std::shared_ptr<Platform::Settings> defaults, QString prefix)
        : defaults(std::move(defaults)), prefix(std::move(prefix))
    {
    }

    // "vossa." + last 8 characters of the key + ".".
    static QString prefixFor(const QString& apiKey);
    // The last 8 characters of the key, or all of it.
    static QString keySuffix(const QString& apiKey);

    QString key(const QString& name) const { return prefix + name; }

    // JSON values (bytes in the suite), dates as milliseconds since 1970. `read` may throw to reject the value.
    template<typename T>
    std::optional<T> get(const QString& name, const std::function<T(const QJsonValue&)>& read) const
    {
        const auto json = jsonValue(name);
        if (!json)
            return std::nullopt;
        try {
            return read(*json);
        } catch (...) {
            return std::nullopt;
        }
    }
    void set(const QString& name, const QJsonValue& value) const;

    std::optional<QString> text(const QString& name) const { return defaults->text(key(name)); }
    void setText(const QString& name, const QString& value) const { defaults->setText(key(name), value); }
    qint64 integer(const QString& name) const { return defaults->integer(key(name)); }
    std::optional<qint64> integerValue(const QString& name) const { return defaults->integerValue(key(name)); }
    void setInteger(const QString& name, qint64 value) const { defaults->setInteger(key(name), value); }
    bool boolean(const QString& name) const { return defaults->boolean(key(name)); }
    void setBoolean(const QString& name, bool value) const { defaults->setBoolean(key(name), value); }
    void setDate(const QString& name, Support::Date value) const { defaults->setDate(key(name), value); }
    void remove(const QString& name) const { defaults->remove(key(name)); }

    // A lower-case UUID, made and stored on first use.
    QString installID() const;
    std::optional<Support::Date> sessionStartedAt() const { return defaults->date(key(QStringLiteral("sessionStartedAt"))); }
    std::optional<Support::Date> sessionLastActivityAt() const
    {
        return defaults->date(key(QStringLiteral("sessionLastActivityAt")));
    }
    // Empty when absent or when any value is not a text.
    QMap<QString, QString> eventDays() const;
    void setEventDays(const QMap<QString, QString>& days) const;

private:
    std::optional<QJsonValue> jsonValue(const QString& name) const;
};

// Milliseconds since 1970 as the kit's JSON writes dates.
double millisecondsSince1970(Support::Date date);
Support::Date dateFromMillisecondsSince1970(double milliseconds);

} // namespace DaroduvKitCore

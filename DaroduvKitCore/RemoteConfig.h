#pragma once

#include "DaroduvKitCore/JSONValue.h"
#include "Support/Date.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace DaroduvKitCore {

// The configuration values and experiment variants the kit's server holds for the app user, with typed readers
// that fall back to a default.
struct RemoteConfig {
    QMap<QString, JSONValue> values;
    QMap<QString, QString> experiments;
    Support::Date fetchedAt;

    // The platform's distant past: 0001-01-01 00:00:00 UTC.
    static constexpr Support::Date distantPast{-63114076800.0};
    static RemoteConfig empty() { return RemoteConfig{{}, {}, distantPast}; }

    QString string(const QString& key, const QString& defaultValue) const;
    bool boolean(const QString& key, bool defaultValue) const;
    double number(const QString& key, double defaultValue) const;
    qint64 integer(const QString& key, qint64 defaultValue) const;
    // The plain value (JSONValue::anyValue), or none when the key is absent.
    std::optional<QVariant> json(const QString& key) const;
    // The value handed to a reader of any type; none when absent or when `read` throws.
    template<typename T>
    std::optional<T> decode(const QString& key, const std::function<T(const QJsonValue&)>& read) const
    {
        const auto found = values.constFind(key);
        if (found == values.cend())
            return std::nullopt;
        try {
            return read(found->encode());
        } catch (...) {
            return std::nullopt;
        }
    }
    bool has(const QString& key) const { return values.contains(key); }
    std::optional<QString> variant(const QString& experiment) const;
    bool isIn(const QString& experiment, const QString& variant) const;

    // {"values", "experiments", "fetchedAt"} with the date as milliseconds since 1970.
    QJsonObject encode() const;
    // Throws DecodingError.
    static RemoteConfig decode(const QJsonValue& json);

    bool operator==(const RemoteConfig&) const = default;
};

// Reads a number from text as the C library's strtod does in the C locale (decimal, exponent, hexadecimal,
// infinity, nan); the whole text must be used and may not start with white space.
std::optional<double> parseCNumber(const QString& text);

} // namespace DaroduvKitCore

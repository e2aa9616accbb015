#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace Domain {

// The push registration last sent to the server.
struct PushRegistration {
    QString token; // hexadecimal
    std::optional<QString> accountId;
    QString appVersion;

    // {"token", "accountId" (left out when absent), "appVersion"}.
    QJsonObject toJson() const;
    // Throws Support::Json::JsonError on a missing required key or a value of the wrong type.
    static PushRegistration fromJson(const QJsonValue& value);

    bool operator==(const PushRegistration&) const = default;
};

size_t qHash(const PushRegistration& registration, size_t seed = 0);

} // namespace Domain

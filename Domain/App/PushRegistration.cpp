/*
 * Converts the last push registration sent to and from JSON, and hashes it for Qt containers.
 */
#include "Domain/App/PushRegistration.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <QHash>

namespace Domain {

QJsonObject PushRegistration::toJson() const
{
    QJsonObject object{{QStringLiteral("token"), token}, {QStringLiteral("appVersion"), appVersion}};
    // The key is written only when an id is present, so fromJson reads its absence back as none.
    Support::Json::putOptional(object, QStringLiteral("accountId"), accountId,
                               [](const QString& id) { return QJsonValue(id); });
    return object;
}

PushRegistration PushRegistration::fromJson(const QJsonValue& value)
{
    const QJsonObject object = Support::Json::decode<QJsonObject>(value, QString());
    return PushRegistration{
        Support::Json::required<QString>(object, QStringLiteral("token")),
        Support::Json::optional<QString>(object, QStringLiteral("accountId")),
        Support::Json::required<QString>(object, QStringLiteral("appVersion")),
    };
}

size_t qHash(const PushRegistration& r, size_t seed)
{
    // has_value() is hashed too, so an absent account id and an empty one hash differently, as
    // operator== tells them apart.
    return qHashMulti(seed, r.token, r.accountId.value_or(QString()), r.accountId.has_value(), r.appVersion);
}

} // namespace Domain

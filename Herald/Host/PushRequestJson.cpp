/*
 * Converts between the host's JSON files and the notification types. The bytes of a push request
 * become a NotificationRequest, and delivered content becomes a JSON object that lists its
 * attachments. Reading fills only the identifier, the three texts and userInfo, and only the
 * identifier is required.
 */
#include "Herald/Host/PushRequestJson.h"

#include "Support/Json/JsonReading.h"

#include <QJsonArray>

namespace Herald {

NotificationRequest readPushRequest(const QByteArray& json)
{
    using namespace Support::Json;
    const QJsonObject object = parseObject(json);
    NotificationRequest request;
    request.identifier = required<QString>(object, QStringLiteral("identifier"));
    request.content.title = optional<QString>(object, QStringLiteral("title")).value_or(QString());
    request.content.subtitle = optional<QString>(object, QStringLiteral("subtitle")).value_or(QString());
    request.content.body = optional<QString>(object, QStringLiteral("body")).value_or(QString());
    request.content.userInfo = optional<QJsonObject>(object, QStringLiteral("userInfo")).value_or(QJsonObject());
    return request;
}

QJsonObject deliveredContentJson(const QString& identifier, const NotificationContent& content)
{
    QJsonArray attachments;
    for (const NotificationAttachment& attachment : content.attachments) {
        attachments.append(QJsonObject{
            {QStringLiteral("identifier"), attachment.identifier},
            {QStringLiteral("file"), attachment.url.toLocalFile()},
            {QStringLiteral("type"), text(attachment.type)},
        });
    }
    // The texts are written as they are, empty ones included.
    return QJsonObject{
        {QStringLiteral("identifier"), identifier},
        {QStringLiteral("title"), content.title},
        {QStringLiteral("subtitle"), content.subtitle},
        {QStringLiteral("body"), content.body},
        {QStringLiteral("attachments"), attachments},
    };
}

} // namespace Herald

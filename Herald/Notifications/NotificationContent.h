#pragma once

#include "Herald/Notifications/NotificationAttachment.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

namespace Herald {

// What a notification shows, with the push payload it came with.
struct NotificationContent {
    QString title;
    QString subtitle;
    QString body;
    QJsonObject userInfo;
    QList<NotificationAttachment> attachments;

    bool operator==(const NotificationContent&) const = default;
};

// One incoming notification, as the host hands it to the service.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;

    bool operator==(const NotificationRequest&) const = default;
};

// Receives the content to show; the service calls it exactly once per request.
using ContentHandler = std::function<void(NotificationContent)>;

} // namespace Herald

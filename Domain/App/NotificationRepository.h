#pragma once

#include "Domain/App/AppNotification.h"
#include "Domain/App/NotificationKind.h"
#include "Domain/App/NotificationSettings.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The server's notification rows, settings and device registration. Every operation may fail with the
// data layer's error.
class NotificationRepository {
public:
    virtual ~NotificationRepository() = default;
    // Rows in the server's order; the newest page without `olderThan`.
    virtual Support::Task<QList<AppNotification>> notifications(std::optional<QString> olderThan) = 0;
    virtual Support::Task<qint64> unreadCount() = 0;
    virtual Support::Task<void> markRead(QList<QString> ids) = 0;
    virtual Support::Task<void> markAllRead() = 0;
    virtual Support::Task<void> deleteNotifications(QList<QString> ids) = 0;
    // Marks read the user's rows of that kind about that content.
    virtual Support::Task<void> markRead(QString contentId, NotificationKind kind) = 0;
    virtual Support::Task<NotificationSettings> settings() = 0;
    virtual Support::Task<void> update(NotificationSettings settings) = 0;
    virtual Support::Task<void> registerDevice(QString token) = 0;
    virtual Support::Task<void> updateAppVersion(QString token) = 0;
};

} // namespace Domain

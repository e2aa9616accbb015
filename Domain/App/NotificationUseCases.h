#pragma once

#include "Domain/App/AppNotification.h"
#include "Domain/App/DeepLink.h"
#include "Domain/App/NotificationRepository.h"
#include "Domain/App/NotificationSettings.h"
#include "Domain/App/PushTokenStore.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

namespace Domain {

class NotificationUseCases {
public:
    virtual ~NotificationUseCases() = default;
    virtual Support::Task<QList<AppNotification>> latest() = 0;
    virtual Support::Task<QList<AppNotification>> older(AppNotification than) = 0;
    // None when the count cannot be had.
    virtual Support::Task<std::optional<qint64>> unreadCount() = 0;
    // Marks the opened row, and the unread rows about the same thing, read (a failure is ignored) and gives
    // the row's destination.
    virtual Support::Task<std::optional<DeepLink>> open(AppNotification notification, QList<AppNotification> shown) = 0;
    virtual Support::Task<void> markAllRead() = 0;
    virtual Support::Task<void> deleteNotifications(QList<AppNotification> notifications) = 0;
    // The user opened a link: a meme's vote rows count as seen. Never fails.
    virtual Support::Task<void> opened(DeepLink link) = 0;
    virtual Support::Task<NotificationSettings> settings() = 0;
    virtual Support::Task<void> update(NotificationSettings settings) = 0;
    // Keeps the system's new token and registers it when anything changed. Never fails.
    virtual Support::Task<void> registerDeviceToken(QByteArray deviceToken) = 0;
    // Registers again when the token, the account or the app version changed since the last time.
    virtual Support::Task<void> refreshRegistration() = 0;
};

class NotificationUseCasesImpl final : public NotificationUseCases {
public:
    NotificationUseCasesImpl(std::shared_ptr<NotificationRepository> repository, std::shared_ptr<PushTokenStore> tokens);

    // The opened row's id, then the ids of the other unread rows of the list with the same subject, in list
    // order; empty when the opened row is already read.
    static QList<QString> unreadIds(const AppNotification& about, const QList<AppNotification>& in);

    Support::Task<QList<AppNotification>> latest() override;
    Support::Task<QList<AppNotification>> older(AppNotification than) override;
    Support::Task<std::optional<qint64>> unreadCount() override;
    Support::Task<std::optional<DeepLink>> open(AppNotification notification, QList<AppNotification> shown) override;
    Support::Task<void> markAllRead() override;
    Support::Task<void> deleteNotifications(QList<AppNotification> notifications) override;
    Support::Task<void> opened(DeepLink link) override;
    Support::Task<NotificationSettings> settings() override;
    Support::Task<void> update(NotificationSettings settings) override;
    Support::Task<void> registerDeviceToken(QByteArray deviceToken) override;
    Support::Task<void> refreshRegistration() override;

private:
    static Support::Task<void> registration(std::shared_ptr<NotificationRepository> repository,
                                            std::shared_ptr<PushTokenStore> tokens, QString token);

    std::shared_ptr<NotificationRepository> m_repository;
    std::shared_ptr<PushTokenStore> m_tokens;
};

} // namespace Domain

#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/App/NotificationRepository.h"

#include <memory>

namespace DataLayer {

struct NotificationCountDTO {
    FlexibleInt count;
    static NotificationCountDTO fromJson(const QJsonValue& json);
};

// One row of the notification list.
struct NotificationDTO {
    FlexibleString id;
    std::optional<QString> text;
    std::optional<FlexibleInt> type;
    std::optional<FlexibleString> contentId;
    std::optional<FlexibleString> memeId;
    std::optional<FlexibleBool> isRead;
    // Seconds since 1970.
    std::optional<FlexibleInt> createdDate;
    std::optional<QString> previewImageURL;
    static NotificationDTO fromJson(const QJsonValue& json);
};

// The push switches; a missing one is on.
struct NotificationSettingsDTO {
    std::optional<FlexibleBool> voteNotification;
    std::optional<FlexibleBool> commentNotification;
    std::optional<FlexibleBool> commentYourNotification;
    static NotificationSettingsDTO fromJson(const QJsonValue& json);
};

// None for a row without a usable id ("" or "0").
std::optional<Domain::AppNotification> mapNotification(const NotificationDTO& dto);

// The user's notifications, push switches and device registration on the server. Works without a signed-in
// account: the device user is then 0 and no account id is sent.
class NotificationRepositoryImpl final : public Domain::NotificationRepository {
public:
    static inline const QString noDeviceTokenMessage = QStringLiteral("No device token supplied");

    NotificationRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                               QString appVersion);

    Support::Task<QList<Domain::AppNotification>> notifications(std::optional<QString> olderThan) override;
    Support::Task<qint64> unreadCount() override;
    Support::Task<void> markRead(QList<QString> ids) override;
    Support::Task<void> markAllRead() override;
    Support::Task<void> deleteNotifications(QList<QString> ids) override;
    // Nothing is sent without a signed-in account.
    Support::Task<void> markRead(QString contentId, Domain::NotificationKind kind) override;
    Support::Task<Domain::NotificationSettings> settings() override;
    // Any answer counts as success; only a failed exchange is reported.
    Support::Task<void> update(Domain::NotificationSettings settings) override;
    // A status other than 200 fails as APIError::server(1, "No device token supplied"), whatever the server
    // said; an answer that is no status counts as done.
    Support::Task<void> registerDevice(QString token) override;
    Support::Task<void> updateAppVersion(QString token) override;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    QString m_appVersion;
};

} // namespace DataLayer

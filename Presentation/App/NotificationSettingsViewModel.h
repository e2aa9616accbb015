#pragma once

#include "Domain/App/NotificationSettings.h"
#include "Domain/App/NotificationUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The push-notification settings screen: the three switches the server keeps for the account, changed at
// once and put back when the server refuses, and whether the app may send notifications at all.
// The platform's permission is read and asked for through functions the containing app supplies.
// Confined to the main thread.
class NotificationSettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool votes READ votes WRITE setVotes NOTIFY settingsChanged)
    Q_PROPERTY(bool comments READ comments WRITE setComments NOTIFY settingsChanged)
    Q_PROPERTY(bool commentsOnYours READ commentsOnYours WRITE setCommentsOnYours NOTIFY settingsChanged)
    Q_PROPERTY(QString permission READ permissionName NOTIFY permissionChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    enum class Permission { unknown, allowed, denied, notAsked };

    using ReadPermission = std::function<Support::Task<Permission>()>;
    using AskPermission = std::function<Support::Task<void>()>;

    NotificationSettingsViewModel(std::shared_ptr<Domain::NotificationUseCases> notifications,
                                  ReadPermission readPermission, AskPermission askPermission,
                                  QObject* parent = nullptr);
    ~NotificationSettingsViewModel() override;

    // None until a load succeeds.
    const std::optional<Domain::NotificationSettings>& settings() const { return m_settings; }
    Permission permission() const { return m_permission; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    // Reads the permission, then the switches.
    Support::Task<void> load();
    // Changes the switches at once and saves them; a refusal puts the old ones back. Nothing before a load.
    Support::Task<void> set(std::function<void(Domain::NotificationSettings&)> change);
    // Asks for the permission and reads it again.
    Support::Task<void> allow();

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startAllow();
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    bool hasSettings() const { return m_settings.has_value(); }
    bool votes() const { return m_settings && m_settings->votes; }
    bool comments() const { return m_settings && m_settings->comments; }
    bool commentsOnYours() const { return m_settings && m_settings->commentsOnYours; }
    void setVotes(bool on);
    void setComments(bool on);
    void setCommentsOnYours(bool on);
    QString permissionName() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void settingsChanged();
    void permissionChanged();
    void failureChanged();

private:
    void setSettings(const std::optional<Domain::NotificationSettings>& settings);
    void setPermission(Permission permission);

    std::shared_ptr<Domain::NotificationUseCases> m_notifications;
    ReadPermission m_readPermission;
    AskPermission m_askPermission;
    std::optional<Domain::NotificationSettings> m_settings;
    Permission m_permission = Permission::unknown;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

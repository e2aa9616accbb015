#pragma once

#include "Domain/Accounts/AuthUseCases.h"
#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The settings screen: who is signed in, whether the moderator tools are offered, the watermark switch, and
// signing out or deleting the account, both of which end with a fresh temporary account that the app is told
// about. Confined to the main thread.
class SettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant username READ usernameForView NOTIFY accountChanged)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY accountChanged)
    Q_PROPERTY(bool isModerator READ isModerator NOTIFY accountChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(bool keepsWatermark READ keepsWatermark WRITE setKeepsWatermark NOTIFY keepsWatermarkChanged)
    Q_PROPERTY(QVariant notice READ noticeForView WRITE setNoticeForView NOTIFY noticeChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    // Runs on the main thread with the account that now stands in the session.
    using AccountChanged = std::function<void(const Domain::Account&)>;

    SettingsViewModel(std::shared_ptr<Domain::AuthUseCases> auth, std::shared_ptr<Domain::SessionUseCases> session,
                      std::shared_ptr<Domain::PublishUseCases> publish, AccountChanged accountChanged,
                      QObject* parent = nullptr);
    ~SettingsViewModel() override;

    // Kept without its access token: the screen only shows who it is.
    const std::optional<Domain::Account>& account() const { return m_account; }
    bool isDeleting() const { return m_isDeleting; }
    bool keepsWatermark() const { return m_keepsWatermark; }
    // A different value is stored at once, when there is a place to store it.
    void setKeepsWatermark(bool keeps);
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    bool isGuest() const { return !m_account || m_account->isTemporary; }
    bool isModerator() const { return m_account && (m_account->isModerator || m_account->isAdmin()); }

    Support::Task<void> load();
    Support::Task<void> signOut();
    Support::Task<void> deleteAccount();

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startSignOut();
    Q_INVOKABLE void startDeleteAccount();
    QVariant usernameForView() const;
    QVariant noticeForView() const;
    void setNoticeForView(const QVariant& notice);
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void accountChanged();
    void isDeletingChanged();
    void keepsWatermarkChanged();
    void noticeChanged();
    void failureChanged();

private:
    // Runs a call that leaves a new account in the session and shows it; none (with `failure` shown) when it
    // fails.
    Support::Task<std::optional<Domain::Account>> replaceAccount(std::function<Support::Task<Domain::Account>()> call,
                                                                 QString failure);
    void setAccount(const std::optional<Domain::Account>& account);
    void setDeleting(bool deleting);

    std::shared_ptr<Domain::AuthUseCases> m_auth;
    std::shared_ptr<Domain::SessionUseCases> m_session;
    std::shared_ptr<Domain::PublishUseCases> m_publish;
    AccountChanged m_accountChanged;
    std::optional<Domain::Account> m_account;
    bool m_isDeleting = false;
    bool m_keepsWatermark = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

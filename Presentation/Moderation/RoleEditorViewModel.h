#pragma once

#include "Domain/Accounts/AdminUseCases.h"
#include "Domain/Accounts/SessionUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The staff screen on which an admin changes one account's roles: a switch per role that moves at once and
// comes back when refused, the account's role history, a confirmation before granting god, and fixed texts for
// the refusals. The viewer's own god switch is locked once the viewer is known. Confined to the main thread.
class RoleEditorViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant username READ usernameForView NOTIFY accountChanged)
    Q_PROPERTY(QString historyState READ historyStateName NOTIFY historyChanged)
    Q_PROPERTY(QVariant saving READ savingForView NOTIFY savingChanged)
    Q_PROPERTY(bool confirmingGod READ confirmingGod WRITE setConfirmingGod NOTIFY confirmingGodChanged)
    Q_PROPERTY(QVariant toast READ toastForView WRITE setToastForView NOTIFY toastChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    RoleEditorViewModel(Domain::Account account, std::shared_ptr<Domain::RoleUseCases> roles,
                        std::shared_ptr<Domain::SessionUseCases> session, QObject* parent = nullptr);
    ~RoleEditorViewModel() override;

    // Kept without an access token: the editor may be opened on the viewer's own account.
    const Domain::Account& account() const { return m_account; }
    const LoadState<Domain::RoleHistory>& history() const { return m_history; }
    const std::optional<Domain::Role>& saving() const { return m_saving; }
    bool confirmingGod() const { return m_confirmingGod; }
    void setConfirmingGod(bool confirming);
    const std::optional<QString>& toast() const { return m_toast; }
    void setToast(const std::optional<QString>& toast);
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    bool isOn(Domain::Role role) const { return m_account.has(role); }
    // The viewer's own god switch, which nobody may turn off for themselves.
    bool isOwnGodRole(Domain::Role role) const;
    bool canChange(Domain::Role role) const { return !m_saving && !isOwnGodRole(role); }

    // Learns who is looking and loads the history.
    Support::Task<void> appeared();
    // The admin toggled a switch; granting god first asks for confirmation.
    Support::Task<void> flip(Domain::Role role);
    Support::Task<void> confirmGod();

    Q_INVOKABLE bool isOnNamed(const QString& role) const;
    Q_INVOKABLE bool canChangeNamed(const QString& role) const;
    Q_INVOKABLE void startAppeared();
    Q_INVOKABLE void startFlip(const QString& role);
    Q_INVOKABLE void startConfirmGod();

    QVariant usernameForView() const;
    QString historyStateName() const { return loadKindName(m_history.kind()); }
    QVariant savingForView() const;
    QVariant toastForView() const;
    void setToastForView(const QVariant& toast);
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void accountChanged();
    void historyChanged();
    void savingChanged();
    void confirmingGodChanged();
    void toastChanged();
    void failureChanged();

private:
    Support::Task<void> loadHistory();
    Support::Task<void> change(Domain::Role role, bool on);
    void setAccount(const Domain::Account& account);
    void setHistory(LoadState<Domain::RoleHistory> history);
    void setSaving(std::optional<Domain::Role> saving);

    std::shared_ptr<Domain::RoleUseCases> m_roles;
    std::shared_ptr<Domain::SessionUseCases> m_session;
    Domain::Account m_account;
    LoadState<Domain::RoleHistory> m_history = LoadState<Domain::RoleHistory>::loading();
    std::optional<Domain::Role> m_saving;
    bool m_confirmingGod = false;
    std::optional<QString> m_toast;
    std::optional<QString> m_failure;
    std::optional<QString> m_viewerId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

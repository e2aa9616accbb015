#pragma once

#include "Domain/Accounts/AuthUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The password change form: current password, new password and its confirmation. The three fields are
// write-only from QML; only what they allow (may save, long enough, confirmation differs) is observable.
// Confined to the main thread.
class ChangePasswordViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(QVariant error READ errorForView WRITE setErrorForView NOTIFY errorChanged)
    Q_PROPERTY(bool isDone READ isDone NOTIFY isDoneChanged)
    Q_PROPERTY(bool isLongEnough READ isLongEnough NOTIFY fieldsChanged)
    Q_PROPERTY(bool confirmationDiffers READ confirmationDiffers NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)

public:
    explicit ChangePasswordViewModel(std::shared_ptr<Domain::AuthUseCases> auth, QObject* parent = nullptr);
    ~ChangePasswordViewModel() override;

    Q_INVOKABLE void setCurrent(const QString& current);
    Q_INVOKABLE void setNew(const QString& newPassword);
    Q_INVOKABLE void setConfirmation(const QString& confirmation);
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    bool isDone() const { return m_isDone; }

    bool isLongEnough() const;
    bool confirmationDiffers() const;
    bool canSave() const;

    Support::Task<void> save();
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void dismissError() { setError(std::nullopt); }

    QVariant errorForView() const;
    void setErrorForView(const QVariant& error);

Q_SIGNALS:
    // One of the three password fields changed; carries no value.
    void fieldsChanged();
    void isSavingChanged();
    void errorChanged();
    void isDoneChanged();
    void canSaveChanged();

private:
    void setField(QString& field, const QString& value);
    void setIsSaving(bool saving);

    std::shared_ptr<Domain::AuthUseCases> m_auth;
    QString m_current;
    QString m_new;
    QString m_confirmation;
    bool m_isSaving = false;
    std::optional<QString> m_error;
    bool m_isDone = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

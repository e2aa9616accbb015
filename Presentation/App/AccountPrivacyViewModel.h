/*
 * The view model's two settings properties read the loaded settings, and writing them starts a
 * change through the `start…` methods instead of assigning. Both notify through `privacyChanged`,
 * which fires when the settings are shown, changed or put back.
 */
#pragma once

#include "Domain/Accounts/PrivacyUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The signed-in account's privacy screen: who may start chats and whether others can find the account. A
// change shows at once and is put back when refused. Unavailable until the server has given the settings.
// Confined to the main thread.
class AccountPrivacyViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(QString messagesFrom READ messagesFromName WRITE startSettingMessagesFrom NOTIFY privacyChanged)
    Q_PROPERTY(bool discoverable READ discoverable WRITE startSettingDiscoverable NOTIFY privacyChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    explicit AccountPrivacyViewModel(std::shared_ptr<Domain::PrivacyUseCases> privacy, QObject* parent = nullptr);
    ~AccountPrivacyViewModel() override;

    const std::optional<Domain::AccountPrivacy>& privacy() const { return m_privacy; }
    bool isAvailable() const { return m_isAvailable; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    Support::Task<void> load();
    Support::Task<void> setMessagesFrom(Domain::AccountPrivacy::MessagesFrom messagesFrom);
    Support::Task<void> setDiscoverable(bool discoverable);

    Q_INVOKABLE void startLoad();
    void startSettingMessagesFrom(const QString& messagesFrom);
    void startSettingDiscoverable(bool discoverable);
    QString messagesFromName() const;
    // False while nothing is loaded.
    bool discoverable() const { return m_privacy && m_privacy->discoverable; }
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void privacyChanged();
    void isAvailableChanged();
    void failureChanged();

private:
    // `send` performs the one change on the server and yields the settings the server then holds.
    Support::Task<void> save(Domain::AccountPrivacy changed,
                             std::function<Support::Task<Domain::AccountPrivacy>()> send);
    // Private: only `load` and `save` set the settings, so a shown value is either the server's or
    // one awaiting its answer.
    void setPrivacy(const std::optional<Domain::AccountPrivacy>& privacy);

    std::shared_ptr<Domain::PrivacyUseCases> m_privacyUseCases;
    std::optional<Domain::AccountPrivacy> m_privacy;
    // Set true by a successful load; nothing shown sets it back.
    bool m_isAvailable = false;
    std::optional<QString> m_failure;
    // Shared with running coroutines; the destructor sets it false.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

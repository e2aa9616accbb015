#pragma once

#include "Domain/Accounts/Account.h"

#include <QObject>
#include <QVariant>
#include <optional>

namespace Presentation {

// The app-wide announcement that the signed-in account changed (signed in, signed up, profile edited). The
// account screens share one; screens that must refresh after every announcement watch `version`.
// Confined to the main thread.
class AccountEvents : public QObject {
    Q_OBJECT
    // The announced account's id; null before the first announcement.
    Q_PROPERTY(QVariant accountId READ accountIdForView NOTIFY accountChanged)
    Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)

public:
    explicit AccountEvents(QObject* parent = nullptr);

    // The account last announced, kept without its access token.
    const std::optional<Domain::Account>& account() const { return m_account; }
    qint64 version() const { return m_version; }

    // Notifies `accountChanged` only for a different account, `versionChanged` on every call.
    void changed(const Domain::Account& account);

    QVariant accountIdForView() const;

Q_SIGNALS:
    void accountChanged();
    void versionChanged();

private:
    std::optional<Domain::Account> m_account;
    qint64 m_version = 0;
};

} // namespace Presentation

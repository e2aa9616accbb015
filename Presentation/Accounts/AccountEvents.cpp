/*
 * Keeps the last announced account, with its access token stripped, and a counter that every
 * announcement raises. Views can therefore react even when the same account is announced again.
 */
#include "Presentation/Accounts/AccountEvents.h"

#include "Support/Observation.h"

namespace Presentation {

AccountEvents::AccountEvents(QObject* parent) : QObject(parent) {}

void AccountEvents::changed(const Domain::Account& account)
{
    Support::Observation::assign(this, m_account, std::optional<Domain::Account>(account.withoutAccessToken()),
                                 &AccountEvents::accountChanged);
    ++m_version;
    Q_EMIT versionChanged();
}

QVariant AccountEvents::accountIdForView() const
{
    return m_account ? QVariant(m_account->id) : QVariant();
}

} // namespace Presentation

/*
 * Forwards identity changes and events to the kit. Each identify call chains a new switchIdentity
 * task onto the previous one, held as a shared task in m_identity, so switches run in the order
 * asked and settled, by awaiting the newest, waits for all of them.
 */
#include "KitAnalytics/KitAnalyticsTracker.h"

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "Support/Text/Trimming.h"

#include <QVariantMap>

namespace KitAnalytics {

KitAnalyticsTracker::KitAnalyticsTracker(std::shared_ptr<DaroduvKitCore::Daroduv> kit) : m_kit(std::move(kit)) {}

void KitAnalyticsTracker::identify(std::optional<QString> accountId)
{
    // The new task is given the old one and awaits it before doing anything, so replacing
    // m_identity does not lose the earlier switch.
    m_identity.emplace(switchIdentity(m_kit, m_identity, std::move(accountId)));
}

Support::Task<void> KitAnalyticsTracker::switchIdentity(std::shared_ptr<DaroduvKitCore::Daroduv> kit,
                                                        std::optional<Support::SharedTask<void>> previous,
                                                        std::optional<QString> accountId)
{
    if (previous)
        co_await *previous;
    // A missing id and an id of only whitespace both trim to empty and lead to a log-out.
    const QString id = accountId ? Support::Text::trimmedWhitespaceAndNewlines(*accountId) : QString();
    QString failure;
    try {
        if (!id.isEmpty()) {
            // Already this user: no log-in is made.
            if (kit->appUserID() != id)
                co_await kit->logIn(id);
        } else if (!kit->isAnonymous()) {
            co_await kit->logOut();
        }
        co_return;
    } catch (const std::exception& error) {
        failure = DaroduvKitCore::localizedDescription(error);
    }
    // Analytics never fails the app; the next identify tries again.
    DaroduvKitCore::daroduvLog(DaroduvKitCore::DaroduvLogLevel::warn, QStringLiteral("identify failed: ") + failure);
}

void KitAnalyticsTracker::log(Domain::AnalyticsEvent event)
{
    QVariantMap properties;
    // The parameters are copied key by key into the property map the kit takes.
    for (auto it = event.parameters.cbegin(); it != event.parameters.cend(); ++it)
        properties.insert(it.key(), it.value());
    m_kit->track(event.name, properties);
}

Support::Task<void> KitAnalyticsTracker::settled() const
{
    // Before any identify call this ends at once.
    if (m_identity)
        co_await *m_identity;
}

} // namespace KitAnalytics

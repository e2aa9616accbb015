#pragma once

#include "DaroduvKitCore/Daroduv.h"
#include "Domain/Accounts/AnalyticsTracking.h"
#include "Support/Async/SharedTask.h"

#include <memory>
#include <optional>

namespace KitAnalytics {

// The app's analytics tracker, reporting through the kit: the signed-in account becomes the kit's app user
// (log-in, or log-out to a new anonymous user when there is none) and events become the kit's events with their
// parameters as properties. Identity changes run one after another, in the order asked. Main thread.
class KitAnalyticsTracker final : public Domain::AnalyticsTracking {
public:
    explicit KitAnalyticsTracker(std::shared_ptr<DaroduvKitCore::Daroduv> kit);

    void identify(std::optional<QString> accountId) override;
    void log(Domain::AnalyticsEvent event) override;

    // Ends when every identity change asked for so far has been made or has failed.
    Support::Task<void> settled() const;

private:
    static Support::Task<void> switchIdentity(std::shared_ptr<DaroduvKitCore::Daroduv> kit,
                                              std::optional<Support::SharedTask<void>> previous,
                                              std::optional<QString> accountId);

    std::shared_ptr<DaroduvKitCore::Daroduv> m_kit;
    std::optional<Support::SharedTask<void>> m_identity;
};

} // namespace KitAnalytics

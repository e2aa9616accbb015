#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Feed/ImpressionBatcher.h"
#include "Domain/Feed/FeaturedRepository.h"

#include <memory>

namespace DataLayer {

// The featured drops on the app's server: digests, the unseen count, seen marks (batched, each meme once), the
// time to the next drop, the account's drop notifications and the drop slots. Operations that need the account
// fail with APIError::server 403 "No account", before any request, when nobody is signed in. Main thread only.
class FeaturedRepositoryImpl final : public Domain::FeaturedRepository {
public:
    static constexpr int viewBatchSize = 20;

    FeaturedRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                           Support::Duration viewInterval, std::shared_ptr<Support::Clock> clock,
                           std::shared_ptr<Support::Sleeper> sleeper);

    // None when the server has no such drop (an envelope code other than 200).
    Support::Task<std::optional<Domain::FeaturedDigest>> digest(std::optional<QString> after) override;
    Support::Task<qint64> unseenCount() override;
    Support::Task<void> markSeen(QString memeId) override;
    // Works signed out; none when the server refuses.
    Support::Task<std::optional<qint64>> secondsUntilNextDrop() override;
    Support::Task<bool> notificationsEnabled() override;
    Support::Task<void> setNotificationsEnabled(bool enabled) override;
    Support::Task<QList<Domain::FeaturedSlot>> dropSlots() override;
    Support::Task<void> flushPending() override;

    std::shared_ptr<ImpressionBatcher> views() const { return m_views; }

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<ImpressionBatcher> m_views;
};

} // namespace DataLayer

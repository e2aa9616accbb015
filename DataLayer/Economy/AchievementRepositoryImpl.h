#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Economy/AchievementRepository.h"

#include <QUrl>
#include <memory>

namespace DataLayer {

// Achievements, leaderboards and the score on the app's server. Icons live under `iconBase` +
// "achievement/icons/". The trigger and the score update never look at the server's answer; a trigger while
// signed out sends nothing.
class AchievementRepositoryImpl final : public Domain::AchievementRepository {
public:
    AchievementRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials, QUrl iconBase);

    // Records with an id below 1 are left out.
    Support::Task<QList<Domain::Achievement>> achievements(QString accountId, std::optional<QList<qint64>> ids) override;
    Support::Task<void> trigger(Domain::AchievementTrigger trigger) override;
    // Rows without a usable account are left out; a rank below 1 is no rank.
    Support::Task<QList<Domain::LeaderboardEntry>> leaderboard(qint64 days, bool byPoints) override;
    Support::Task<void> updateScore() override;
    Support::Task<std::optional<QString>> viewerAccountId() override;

    // The icon's address: the name appended as a path below the base's "achievement/icons/".
    static QUrl iconURL(const QUrl& base, const QString& icon);

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    QUrl m_iconBase;
};

namespace AchievementWebService {
APIRequest achievements(const QString& accountId, const std::optional<QList<qint64>>& ids);
APIRequest trigger(Domain::AchievementTrigger trigger, const QString& accountId);
APIRequest leaderboard(qint64 days, bool byPoints, const std::optional<QString>& accountId);
APIRequest updateScore(qint64 userId, const std::optional<QString>& accountId);
} // namespace AchievementWebService

} // namespace DataLayer

#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Economy/AwardRepository.h"

#include <memory>

namespace DataLayer {

// Awards on the app's server. The catalogue is the shop's "award" items; giving pays from the viewer's wallet,
// and its refusals become CoinError (only "Not enough coins" by name).
class AwardRepositoryImpl final : public Domain::AwardRepository {
public:
    explicit AwardRepositoryImpl(std::shared_ptr<MemeAPI> api);

    Support::Task<QList<Domain::MemeAward>> awards() override;
    Support::Task<Domain::MemeAward::Outcome> give(QString awardId, QString memeId) override;
    // Entries without a giver, or whose giver has no usable id, are left out.
    Support::Task<QList<Domain::MemeAward::Given>> given(QString memeId) override;

private:
    std::shared_ptr<MemeAPI> m_api;
};

namespace AwardWebService {
APIRequest give(const QString& awardId, const QString& memeId);
APIRequest given(const QString& memeId);
} // namespace AwardWebService

} // namespace DataLayer

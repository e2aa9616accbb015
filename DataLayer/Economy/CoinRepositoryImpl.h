#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Economy/CoinRepository.h"

#include <memory>

namespace DataLayer {

// The coin economy on the app's server: wallet, shop, buying, wearing, boosts and pranks. The server's refusals
// of the paying operations become CoinError by their exact words; the shop, the prank offers and the landing
// call pass every failure through as it is.
class CoinRepositoryImpl final : public Domain::CoinRepository {
public:
    // A prank offer whose duration the shop does not give lasts this long.
    static constexpr double defaultPrankSeconds = 3600;

    explicit CoinRepositoryImpl(std::shared_ptr<MemeAPI> api);

    Support::Task<Domain::CoinWallet> wallet() override;
    // Frames, name colours, flairs and boosts priced 0 or more.
    Support::Task<QList<Domain::ShopItem>> shop() override;
    Support::Task<Domain::CoinWallet> buy(QString itemId) override;
    Support::Task<Domain::CoinWallet> wear(Domain::ShopItem::Kind kind, std::optional<QString> itemId) override;
    Support::Task<Domain::CoinWallet> boost(QString memeId) override;
    Support::Task<QList<Domain::Prank::Offer>> prankOffers() override;
    Support::Task<Domain::PrankOutcome> prank(QString offerId, QString targetId) override;
    Support::Task<Domain::PrankOutcome> undoPrank(QString targetId) override;
    Support::Task<bool> landPrank() override;
    Support::Task<Domain::PrankOutcome> endPrank(QString targetId) override;

private:
    std::shared_ptr<MemeAPI> m_api;
};

} // namespace DataLayer

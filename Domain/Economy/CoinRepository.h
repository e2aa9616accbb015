#pragma once

#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/Prank.h"
#include "Domain/Economy/PrankOutcome.h"
#include "Domain/Economy/ShopItem.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The server's side of the coin economy, for the signed-in account. The server's refusals come as `CoinError`.
class CoinRepository {
public:
    virtual ~CoinRepository() = default;
    virtual Support::Task<CoinWallet> wallet() = 0;
    // Every item on sale, boosts included, in the server's order.
    virtual Support::Task<QList<ShopItem>> shop() = 0;
    virtual Support::Task<CoinWallet> buy(QString itemId) = 0;
    // Wears the item for that kind, or nothing of that kind without an id.
    virtual Support::Task<CoinWallet> wear(ShopItem::Kind kind, std::optional<QString> itemId) = 0;
    // Pays the boost price.
    virtual Support::Task<CoinWallet> boost(QString memeId) = 0;
    virtual Support::Task<QList<Prank::Offer>> prankOffers() = 0;
    // Plays the offer's prank on the target, paying its price.
    virtual Support::Task<PrankOutcome> prank(QString offerId, QString targetId) = 0;
    // Undoes the target's live prank, paying its undo price.
    virtual Support::Task<PrankOutcome> undoPrank(QString targetId) = 0;
    // The server's "landed" answer.
    virtual Support::Task<bool> landPrank() = 0;
    virtual Support::Task<PrankOutcome> endPrank(QString targetId) = 0;
};

} // namespace Domain

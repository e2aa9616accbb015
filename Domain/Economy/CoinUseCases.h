#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Economy/CoinRepository.h"
#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/Prank.h"
#include "Domain/Economy/PrankOutcome.h"
#include "Domain/Economy/ShopItem.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Domain {

// The coin economy's operations. Local rules run before any request, and a refused one sends nothing; every
// operation that changes coins answers the server's new wallet, which replaces the one the caller holds.
class CoinUseCases {
public:
    virtual ~CoinUseCases() = default;
    virtual Support::Task<CoinWallet> wallet() = 0;
    // The items on sale by kind, boosts left out; a kind without items has no entry.
    virtual Support::Task<QMap<ShopItem::Kind, QList<ShopItem>>> shop() = 0;
    // `wallet` is the buyer's wallet as last known.
    virtual Support::Task<CoinWallet> buy(ShopItem item, CoinWallet wallet) = 0;
    // Wears nothing of that kind without an item.
    virtual Support::Task<CoinWallet> wear(std::optional<ShopItem> item, ShopItem::Kind kind) = 0;
    // None when the shop cannot be read or has no boost. Never fails.
    virtual Support::Task<std::optional<qint64>> boostPrice() = 0;
    virtual Support::Task<CoinWallet> boost(QString memeId) = 0;
    virtual bool pranksEnabled() const = 0;
    // The built-in offers when the server fails or has none. Never fails.
    virtual Support::Task<QList<Prank::Offer>> prankOffers() = 0;
    // `by` is the signed-in viewer; without `wallet` the server judges the price.
    virtual Support::Task<PrankOutcome> prank(Prank::Offer offer, Account target, std::optional<Account> by,
                                              std::optional<CoinWallet> wallet) = 0;
    // `wallet` is the payer's; without it the server judges the price.
    virtual Support::Task<PrankOutcome> undoPrank(Account target, QList<Prank::Offer> offers,
                                                  std::optional<CoinWallet> wallet) = 0;
    virtual Support::Task<PrankOutcome> endPrank(Account target) = 0;
    // False while pranks are switched off or when the server fails. Never fails.
    virtual Support::Task<bool> landPrank() = 0;
};

class CoinUseCasesImpl final : public CoinUseCases {
public:
    // `pranksEnabled` is asked on every call, from any thread.
    CoinUseCasesImpl(std::shared_ptr<CoinRepository> repository, std::function<bool()> pranksEnabled,
                     std::shared_ptr<Support::Clock> clock = std::make_shared<Support::SystemClock>());

    Support::Task<CoinWallet> wallet() override;
    Support::Task<QMap<ShopItem::Kind, QList<ShopItem>>> shop() override;
    Support::Task<CoinWallet> buy(ShopItem item, CoinWallet wallet) override;
    Support::Task<CoinWallet> wear(std::optional<ShopItem> item, ShopItem::Kind kind) override;
    Support::Task<std::optional<qint64>> boostPrice() override;
    Support::Task<CoinWallet> boost(QString memeId) override;
    bool pranksEnabled() const override;
    Support::Task<QList<Prank::Offer>> prankOffers() override;
    Support::Task<PrankOutcome> prank(Prank::Offer offer, Account target, std::optional<Account> by,
                                      std::optional<CoinWallet> wallet) override;
    Support::Task<PrankOutcome> undoPrank(Account target, QList<Prank::Offer> offers,
                                          std::optional<CoinWallet> wallet) override;
    Support::Task<PrankOutcome> endPrank(Account target) override;
    Support::Task<bool> landPrank() override;

private:
    std::shared_ptr<CoinRepository> m_repository;
    std::function<bool()> m_pranksOn;
    std::shared_ptr<Support::Clock> m_clock;
};

} // namespace Domain

#include "Domain/Economy/CoinUseCases.h"

#include "Domain/Economy/CoinError.h"
#include "Support/Async/Fallback.h"

#include <algorithm>

namespace Domain {

CoinUseCasesImpl::CoinUseCasesImpl(std::shared_ptr<CoinRepository> repository, std::function<bool()> pranksEnabled,
                                   std::shared_ptr<Support::Clock> clock)
    : m_repository(std::move(repository)), m_pranksOn(std::move(pranksEnabled)), m_clock(std::move(clock))
{
}

// Each operation holds its own reference to the repository: the use case may go away while it waits. Local
// checks throw before the first request, so a refused operation sends nothing.

Support::Task<CoinWallet> CoinUseCasesImpl::wallet()
{
    const auto repository = m_repository;
    co_return co_await repository->wallet();
}

Support::Task<QMap<ShopItem::Kind, QList<ShopItem>>> CoinUseCasesImpl::shop()
{
    const auto repository = m_repository;
    const QList<ShopItem> items = co_await repository->shop();
    QMap<ShopItem::Kind, QList<ShopItem>> byKind;
    for (const ShopItem& item : items) {
        if (item.kind != ShopItem::Kind::boost)
            byKind[item.kind].append(item);
    }
    co_return byKind;
}

Support::Task<CoinWallet> CoinUseCasesImpl::buy(ShopItem item, CoinWallet wallet)
{
    const auto repository = m_repository;
    // A flair runs out, so it may be bought again while owned.
    if (item.kind != ShopItem::Kind::flair && wallet.owns(item))
        throw CoinError::alreadyOwned();
    if (wallet.balance < item.price)
        throw CoinError::notEnoughCoins();
    co_return co_await repository->buy(item.id);
}

Support::Task<CoinWallet> CoinUseCasesImpl::wear(std::optional<ShopItem> item, ShopItem::Kind kind)
{
    const auto repository = m_repository;
    // Named first: GCC 12 destroys a conditional's temporary twice inside a co_await expression.
    std::optional<QString> itemId;
    if (item)
        itemId = item->id;
    co_return co_await repository->wear(kind, itemId);
}

Support::Task<std::optional<qint64>> CoinUseCasesImpl::boostPrice()
{
    const auto repository = m_repository;
    // A shop that cannot be read has no boost: the screens then show the boost without a price.
    const QList<ShopItem> items = co_await Support::valueOr(repository->shop(), QList<ShopItem>());
    const auto boost = std::find_if(items.begin(), items.end(),
                                    [](const ShopItem& item) { return item.kind == ShopItem::Kind::boost; });
    if (boost == items.end())
        co_return std::nullopt;
    co_return boost->price;
}

Support::Task<CoinWallet> CoinUseCasesImpl::boost(QString memeId)
{
    const auto repository = m_repository;
    // No local balance check: the server judges the price.
    co_return co_await repository->boost(memeId);
}

bool CoinUseCasesImpl::pranksEnabled() const
{
    return m_pranksOn();
}

Support::Task<QList<Prank::Offer>> CoinUseCasesImpl::prankOffers()
{
    const auto repository = m_repository;
    // A failure reads as no offers: the built-in ones stand in.
    const QList<Prank::Offer> offers = co_await Support::valueOr(repository->prankOffers(), QList<Prank::Offer>());
    if (offers.isEmpty())
        co_return Prank::defaultOffers();
    co_return offers;
}

Support::Task<PrankOutcome> CoinUseCasesImpl::prank(Prank::Offer offer, Account target, std::optional<Account> by,
                                                    std::optional<CoinWallet> wallet)
{
    const auto repository = m_repository;
    // Only a real account may prank, never itself, and never a temporary account.
    if (!by || by->isTemporary || by->id == target.id || target.isTemporary)
        throw CoinError::refused();
    if (target.livePrank(m_clock->now()))
        throw CoinError::alreadyPranked();
    if (wallet && wallet->balance < offer.price)
        throw CoinError::notEnoughCoins();
    co_return co_await repository->prank(offer.id, target.id);
}

Support::Task<PrankOutcome> CoinUseCasesImpl::undoPrank(Account target, QList<Prank::Offer> offers,
                                                        std::optional<CoinWallet> wallet)
{
    const auto repository = m_repository;
    const std::optional<Prank> live = target.livePrank(m_clock->now());
    if (!live)
        throw CoinError::notPranked();
    const auto offer = std::find_if(offers.begin(), offers.end(),
                                    [&](const Prank::Offer& o) { return o.id == live->kind; });
    if (offer == offers.end() || !offer->undoPrice)
        throw CoinError::cantUndo();
    if (wallet && wallet->balance < *offer->undoPrice)
        throw CoinError::notEnoughCoins();
    co_return co_await repository->undoPrank(target.id);
}

Support::Task<PrankOutcome> CoinUseCasesImpl::endPrank(Account target)
{
    const auto repository = m_repository;
    // No local check: the server decides who may end a prank.
    co_return co_await repository->endPrank(target.id);
}

Support::Task<bool> CoinUseCasesImpl::landPrank()
{
    const auto repository = m_repository;
    if (!m_pranksOn())
        co_return false;
    co_return co_await Support::valueOr(repository->landPrank(), false);
}

} // namespace Domain

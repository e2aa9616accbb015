/*
 * Runs the coin shop screen. `load` fetches the viewer once, then reads the wallet and the
 * catalogue together into one `LoadState`. A tap goes through `tapped`, which does one of three
 * things: it puts an owned frame or name colour on or takes it off, reports how many coins are
 * missing, or sets `m_confirming` for `buyConfirmed` to pass to `buy`. Each wear or buy answer
 * replaces only the wallet of the loaded shop, and `m_isWorking` keeps a second wear or buy from
 * starting while one is out. The QML getters flatten the same state into variant maps.
 */
#include "Presentation/Economy/CoinShopViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/NumberFormatting.h"

#include <QVariantMap>

namespace Presentation {

using Domain::CoinError;
using Domain::CoinWallet;
using Domain::ShopItem;
using Support::Localization::text;

namespace {

// A flair tried on in the preview shows as if it never ended: the first instant of the year 4001.
constexpr double previewFlairUntil = 63113904000.0;

} // namespace

const QList<ShopItem::Kind>& CoinShopViewModel::sections()
{
    // Built once on first call. This order is the order of `sectionNames`, and it decides which
    // kind `item()` searches first.
    static const QList<ShopItem::Kind> kinds{ShopItem::Kind::frame, ShopItem::Kind::nameColor, ShopItem::Kind::flair};
    return kinds;
}

CoinShopViewModel::CoinShopViewModel(std::shared_ptr<Domain::CoinUseCases> coins, LoadViewer viewer,
                                     std::shared_ptr<Support::Clock> clock, QObject* parent)
    : QObject(parent), m_coins(std::move(coins)), m_loadViewer(std::move(viewer)), m_clock(std::move(clock))
{
}

// Each coroutine keeps its own copy of `m_alive`, so clearing it here lets a pending coroutine see
// after its await that this object is gone and return without touching members.
CoinShopViewModel::~CoinShopViewModel()
{
    *m_alive = false;
}

void CoinShopViewModel::setState(LoadState<Shop> state)
{
    Support::Observation::assign(this, m_state, std::move(state), &CoinShopViewModel::stateChanged);
}

void CoinShopViewModel::setConfirming(std::optional<ShopItem> item)
{
    Support::Observation::assign(this, m_confirming, std::move(item), &CoinShopViewModel::confirmingChanged);
}

void CoinShopViewModel::setMessage(std::optional<QString> message)
{
    Support::Observation::assign(this, m_message, std::move(message), &CoinShopViewModel::messageChanged);
}

void CoinShopViewModel::setIsWorking(bool working)
{
    Support::Observation::assign(this, m_isWorking, working, &CoinShopViewModel::isWorkingChanged);
}

void CoinShopViewModel::applyWallet(const CoinWallet& wallet)
{
    // A wallet that arrives while the shop is loading or failed is dropped rather than building a
    // shop with no items.
    if (!m_state.isReady())
        return;
    // The shown shop is copied and only its wallet is swapped, so the item lists stay as they were
    // loaded.
    Shop shop = *m_state.value();
    shop.wallet = wallet;
    setState(LoadState<Shop>::ready(std::move(shop)));
}

std::optional<CoinWallet> CoinShopViewModel::wallet() const
{
    // A loading or failed shop counts as having no wallet for every caller, including `tapped`,
    // `buy` and `canAfford`.
    return m_state.isReady() ? std::optional<CoinWallet>(m_state.value()->wallet) : std::nullopt;
}

QList<ShopItem> CoinShopViewModel::items(ShopItem::Kind kind) const
{
    // A kind the catalogue lacks gives an empty list through `QMap::value`.
    return m_state.isReady() ? m_state.value()->items.value(kind) : QList<ShopItem>{};
}

std::optional<Domain::Account> CoinShopViewModel::preview(const ShopItem& item) const
{
    if (!m_viewer)
        return std::nullopt;
    const auto held = wallet();
    // The preview starts from what the wallet says is worn, or from empty cosmetics without a
    // wallet, and overrides only the slot of the item's kind.
    Domain::Cosmetics cosmetics = held ? held->wearing : Domain::Cosmetics{};
    switch (item.kind) {
    case ShopItem::Kind::frame:
        cosmetics.frame = item.id;
        break;
    case ShopItem::Kind::nameColor:
        cosmetics.nameColor = item.id;
        break;
    case ShopItem::Kind::flair:
        // A flair is set from the item's value, not its id, and is given a far end so that
        // `flairAt` in `previewOf` still returns it.
        cosmetics.flair = item.value;
        cosmetics.flairUntil = Support::Date{previewFlairUntil};
        break;
    // A boost changes no slot, so its preview is the viewer as already dressed.
    case ShopItem::Kind::boost:
        break;
    }
    Domain::Account dressed = *m_viewer;
    dressed.cosmetics = cosmetics;
    return dressed;
}

bool CoinShopViewModel::canAfford(const ShopItem& item) const
{
    const auto held = wallet();
    // With balance 40, a price of 50 gives false and 40 gives true. With no wallet, a price of 0
    // gives true and 1 gives false.
    return held ? held->balance >= item.price : item.price <= 0;
}

Support::Task<void> CoinShopViewModel::load()
{
    // Copied before the first await so the flag is still readable after this object is destroyed.
    const auto alive = m_alive;
    // The viewer is fetched only while unknown. A failed fetch leaves it none, so the next load
    // tries again.
    if (!m_viewer) {
        const std::optional<Domain::Account> viewer =
            co_await Support::valueOr(m_loadViewer(), std::optional<Domain::Account>());
        if (!*alive)
            co_return;
        // The viewer is shown in the preview: never with its access token.
        const std::optional<Domain::Account> shown =
            viewer ? std::optional<Domain::Account>(viewer->withoutAccessToken()) : std::nullopt;
        Support::Observation::assign(this, m_viewer, shown, &CoinShopViewModel::viewerChanged);
    }
    // Both reads run at once; either failing drops the other's answer.
    auto walletRead = Support::valueOr(m_coins->wallet(), std::optional<CoinWallet>());
    auto shopRead = Support::valueOr(m_coins->shop(), std::optional<QMap<ShopItem::Kind, QList<ShopItem>>>());
    const std::optional<CoinWallet> wallet = co_await std::move(walletRead);
    const std::optional<QMap<ShopItem::Kind, QList<ShopItem>>> items = co_await std::move(shopRead);
    if (!*alive)
        co_return;
    // Only a complete pair replaces the state. If a reload fails after a good load, the old shop
    // stays shown, and only a shop that was never ready turns failed.
    if (wallet && items)
        setState(LoadState<Shop>::ready(Shop{*wallet, *items}));
    else if (!m_state.isReady())
        setState(LoadState<Shop>::failed());
}

Support::Task<void> CoinShopViewModel::tapped(ShopItem item)
{
    const auto held = wallet();
    // Taps do nothing until a wallet is loaded.
    if (!held)
        co_return;
    // Flairs never take the wear path, so a tapped flair always goes on to the affordability
    // check, even when owned.
    if (item.kind != ShopItem::Kind::flair && held->owns(item)) {
        // Worn-ness is checked against the clock because a worn item can expire. A worn item is
        // taken off by wearing none in its slot.
        if (held->isWearing(item, m_clock->now()))
            co_await wear(std::nullopt, item.kind);
        else
            co_await wear(item, item.kind);
        co_return;
    }
    if (!canAfford(item)) {
        // With a price of 120 and a balance of 45, the message shows 75.
        const QString shortfall = Support::Text::formattedInteger(item.price - held->balance);
        setMessage(text("You need %1 more Dadarudo for that. Earn them with achievements, posting every day and "
                        "laughs on your memes.",
                        shortfall));
        co_return;
    }
    // Nothing is bought here; `buy` runs only through `buyConfirmed` with this item.
    setConfirming(item);
}

Support::Task<void> CoinShopViewModel::wear(std::optional<ShopItem> item, ShopItem::Kind kind)
{
    // Dropped while another wear or buy is out, so requests never overlap.
    if (m_isWorking)
        co_return;
    setIsWorking(true);
    const auto alive = m_alive;
    std::optional<CoinWallet> answered;
    // Any thrown error becomes no answer and is shown as the one generic message below.
    try {
        answered = co_await m_coins->wear(item, kind);
    } catch (...) {
    }
    if (!*alive)
        co_return;
    if (answered)
        applyWallet(*answered);
    else
        setMessage(text("That didn't work. Try again."));
    setIsWorking(false);
}

Support::Task<void> CoinShopViewModel::buy(ShopItem item)
{
    const auto held = wallet();
    // The held wallet is sent with the purchase, so a shop with no wallet can't buy.
    if (!held || m_isWorking)
        co_return;
    // The confirmation is closed as soon as the purchase starts, whatever the outcome.
    setConfirming(std::nullopt);
    setIsWorking(true);
    const auto alive = m_alive;
    std::optional<CoinWallet> answered;
    std::exception_ptr failure;
    try {
        answered = co_await m_coins->buy(item, *held);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (answered) {
        applyWallet(*answered);
        // `justBought` stays set for the view's celebration until `celebrated` clears it.
        Support::Observation::assign(this, m_justBought, std::optional<ShopItem>(item),
                                     &CoinShopViewModel::justBoughtChanged);
        setIsWorking(false);
        co_return;
    }
    std::optional<CoinError::Kind> kind;
    try {
        // Rethrowing the stored exception recovers the `CoinError` kind. Any other error leaves
        // the kind empty and takes the generic branch.
        std::rethrow_exception(failure);
    } catch (const CoinError& error) {
        kind = error.kind();
    } catch (...) {
    }
    if (kind == CoinError::Kind::alreadyOwned || kind == CoinError::Kind::notEnoughCoins) {
        // The shop shown was out of date: read it again.
        if (kind == CoinError::Kind::notEnoughCoins)
            setMessage(text("Not enough Dadarudo for that yet."));
        // `isWorking` stays true through the reload and is cleared only after it. A failed reload
        // keeps the shop already shown.
        co_await load();
        if (!*alive)
            co_return;
    } else {
        // A server reason is never shown here.
        setMessage(text("That didn't go through. Your coins are safe, try again."));
    }
    setIsWorking(false);
}

void CoinShopViewModel::celebrated()
{
    // Called when the view has finished celebrating, so the same purchase is not celebrated again.
    Support::Observation::assign(this, m_justBought, std::optional<ShopItem>(), &CoinShopViewModel::justBoughtChanged);
}

// MARK: - QML

std::optional<ShopItem> CoinShopViewModel::item(const QString& id) const
{
    // Only the shown sections are searched, so a boost id never matches, and the first match
    // across kinds wins.
    for (ShopItem::Kind kind : sections()) {
        for (const ShopItem& candidate : items(kind)) {
            if (candidate.id == id)
                return candidate;
        }
    }
    return std::nullopt;
}

void CoinShopViewModel::startLoad()
{
    Support::spawn(load());
}

void CoinShopViewModel::tap(const QString& itemId)
{
    // Ids that are not in the loaded shop are ignored.
    if (const auto chosen = item(itemId))
        Support::spawn(tapped(*chosen));
}

void CoinShopViewModel::buyConfirmed()
{
    // Buys the item as it was stored when confirmation was asked. With nothing confirming, this
    // does nothing.
    if (m_confirming)
        Support::spawn(buy(*m_confirming));
}

void CoinShopViewModel::takeOff(const QString& kind)
{
    // Kind names that `shopItemKind` doesn't recognise are ignored.
    if (const auto slot = Domain::shopItemKind(kind))
        Support::spawn(wear(std::nullopt, *slot));
}

QVariantMap CoinShopViewModel::itemForView(const ShopItem& item) const
{
    // The owned, wearing and affordable flags are recomputed from the current wallet and clock on
    // each call, so an expired item reads as not worn.
    const auto held = wallet();
    return QVariantMap{
        {QStringLiteral("id"), item.id},
        {QStringLiteral("kind"), Domain::rawValue(item.kind)},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("price"), item.price},
        {QStringLiteral("priceText"), Support::Text::formattedInteger(item.price)},
        {QStringLiteral("value"), optionalTextForView(item.value)},
        {QStringLiteral("owned"), held && held->owns(item)},
        {QStringLiteral("wearing"), held && held->isWearing(item, m_clock->now())},
        {QStringLiteral("affordable"), canAfford(item)},
    };
}

QVariantList CoinShopViewModel::itemsOf(const QString& kind) const
{
    QVariantList result;
    if (const auto section = Domain::shopItemKind(kind)) {
        for (const ShopItem& item : items(*section))
            result.append(itemForView(item));
    }
    return result;
}

QVariant CoinShopViewModel::previewOf(const QString& itemId) const
{
    const auto chosen = item(itemId);
    const auto dressed = chosen ? preview(*chosen) : std::nullopt;
    // No preview is given without a viewer, for an unknown id, or when the dressed account has no
    // cosmetics.
    if (!dressed || !dressed->cosmetics)
        return {};
    const Domain::Cosmetics& worn = *dressed->cosmetics;
    return QVariantMap{{QStringLiteral("username"), optionalTextForView(dressed->username)},
                       {QStringLiteral("frame"), optionalTextForView(worn.frame)},
                       {QStringLiteral("nameColor"), optionalTextForView(worn.nameColor)},
                       {QStringLiteral("flair"), optionalTextForView(worn.flairAt(m_clock->now()))}};
}

QVariant CoinShopViewModel::balanceForView() const
{
    const auto held = wallet();
    // None until the shop is ready, which QML receives as an invalid variant.
    return held ? QVariant(held->balance) : QVariant();
}

QStringList CoinShopViewModel::sectionNames() const
{
    QStringList names;
    for (ShopItem::Kind kind : sections())
        names.append(Domain::rawValue(kind));
    return names;
}

QVariant CoinShopViewModel::confirmingForView() const
{
    return m_confirming ? QVariant(itemForView(*m_confirming)) : QVariant();
}

QVariant CoinShopViewModel::justBoughtForView() const
{
    return m_justBought ? QVariant(itemForView(*m_justBought)) : QVariant();
}

QVariant CoinShopViewModel::messageForView() const
{
    return optionalTextForView(m_message);
}

void CoinShopViewModel::setMessageForView(const QVariant& message)
{
    setMessage(optionalTextFromView(message));
}

QVariant CoinShopViewModel::viewerIdForView() const
{
    return m_viewer ? QVariant(m_viewer->id) : QVariant();
}

} // namespace Presentation

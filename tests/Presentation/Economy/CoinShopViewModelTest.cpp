/*
 * Tests CoinShopViewModel over FakeCoins, a counted viewer loader and a test clock. The fixture
 * stocks frames, a name colour and a flair, and gives a wallet of 45 coins with three items owned
 * and the gold frame worn. shop() builds an unloaded model, and loadedShop() builds one after a
 * load. Tapping an owned item wears it, except a flair, which asks to buy it again. While a
 * purchase runs, other purchases and wear changes are ignored, and the shop shows the wallet the
 * server returns. Refusals become messages, and preview dresses the viewer in an item on top of
 * what is worn.
 */
#include "Presentation/Economy/CoinShopViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <gtest/gtest.h>

using namespace EconomyFakes;
using Domain::CoinError;
using Domain::CoinWallet;
using Domain::ShopItem;
using Kind = Domain::ShopItem::Kind;
using Presentation::CoinShopViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

class CoinShop : public ::testing::Test {
protected:
    CoinShop()
    {
        // Items are grouped by kind, and boost has no entry, which the first test relies on.
        coins->items = {{Kind::frame, {goldFrame, redFrame}}, {Kind::nameColor, {blueName}}, {Kind::flair, {fireFlair}}};
        coins->currentWallet.balance = 45;
        coins->currentWallet.owned = {"frame-gold", "name-blue", "flair-fire"};
        coins->currentWallet.wearing.frame = QStringLiteral("frame-gold");
    }

    std::unique_ptr<CoinShopViewModel> shop()
    {
        return std::make_unique<CoinShopViewModel>(
            coins, [this]() -> Support::Task<std::optional<Domain::Account>> {
                ++viewerLoads;
                return viewerTask();
            },
            clock);
    }
    Support::Task<std::optional<Domain::Account>> viewerTask() { co_return std::optional<Domain::Account>(viewer); }
    std::unique_ptr<CoinShopViewModel> loadedShop()
    {
        auto made = shop();
        runSync(made->load());
        return made;
    }

    std::shared_ptr<FakeCoins> coins = std::make_shared<FakeCoins>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::optional<Domain::Account> viewer = AccountFakes::account("7", "alice");
    int viewerLoads = 0;
    const ShopItem goldFrame{"frame-gold", Kind::frame, "Gold", 100, std::nullopt};
    const ShopItem redFrame{"frame-red", Kind::frame, "Red", 120, std::nullopt};
    const ShopItem blueName{"name-blue", Kind::nameColor, "Blue", 30, std::nullopt};
    const ShopItem fireFlair{"flair-fire", Kind::flair, "Fire", 20, QStringLiteral("🔥")};
};

} // namespace

TEST_F(CoinShop, LoadsTheViewerOnceAndKeepsAShownShop)
{
    // With no wallet loaded, an item priced 0 still counts as affordable.
    EXPECT_TRUE(shop()->canAfford(ShopItem{"free", Kind::frame, "Free", 0, std::nullopt}));
    auto store = loadedShop();
    ASSERT_EQ(store->state().kind(), LoadKind::ready);
    EXPECT_EQ(store->wallet()->balance, 45);
    EXPECT_EQ(store->items(Kind::frame), (QList<ShopItem>{goldFrame, redFrame}));
    EXPECT_TRUE(store->items(Kind::boost).isEmpty());
    // Boost is not one of the shop's sections, and a kind with no entry lists nothing.
    EXPECT_FALSE(CoinShopViewModel::sections().contains(Kind::boost));
    // The viewer is held without its access token.
    ASSERT_TRUE(store->viewer());
    EXPECT_FALSE(store->viewer()->accessToken);

    // A failed reload keeps the shown shop ready and does not load the viewer again.
    coins->fail("shop", AccountFakes::Offline());
    runSync(store->load());
    EXPECT_EQ(store->state().kind(), LoadKind::ready);
    EXPECT_EQ(viewerLoads, 1);

    // The shop failure set above is still in place, so this fresh shop's first load fails, and it
    // shows no message.
    auto failing = shop();
    runSync(failing->load());
    EXPECT_EQ(failing->state().kind(), LoadKind::failed);
    EXPECT_FALSE(failing->message());
    // After the failed load the shop cannot afford an item priced 30.
    EXPECT_FALSE(failing->canAfford(blueName));
}

TEST_F(CoinShop, TappingOwnedItemsWearsThemAndOthersAskFirst)
{
    auto store = loadedShop();
    // Tapping the frame already worn sends a wear call with no item, logged as -, for the frame
    // kind.
    runSync(store->tapped(goldFrame));
    EXPECT_EQ(coins->calls.last(), QStringLiteral("wear - frame"));
    runSync(store->tapped(blueName));
    // An owned name colour is worn directly, and its kind is logged as name_color.
    EXPECT_EQ(coins->calls.last(), QStringLiteral("wear name-blue name_color"));
    EXPECT_FALSE(store->confirming());

    // An owned flair is bought again; an item out of reach says how many coins are missing.
    runSync(store->tapped(fireFlair));
    EXPECT_EQ(store->confirming(), fireFlair);
    store->setConfirming(std::nullopt);
    runSync(store->tapped(redFrame));
    EXPECT_FALSE(store->confirming());
    // The red frame costs 120 against a balance of 45, so 120 − 45 = 75 more are needed.
    EXPECT_EQ(store->message(), QStringLiteral("You need 75 more Dadarudo for that. Earn them with achievements, "
                                               "posting every day and laughs on your memes."));

    // Before the shop loads a tap does nothing.
    auto unloaded = shop();
    runSync(unloaded->tapped(fireFlair));
    EXPECT_FALSE(unloaded->confirming());
    EXPECT_FALSE(unloaded->message());
}

TEST_F(CoinShop, BuyingShowsTheServersWallet)
{
    auto store = loadedShop();
    runSync(store->tapped(fireFlair));
    CoinWallet after = coins->currentWallet;
    after.balance = 25;
    coins->answeredWallet = after;
    TestKit::Gate<> held;
    // The buy call waits on this gate, so the purchase stays in flight until the test opens it.
    coins->gates["buy"] = &held;
    auto buying = store->buy(fireFlair);
    EXPECT_FALSE(store->confirming());
    EXPECT_TRUE(store->isWorking());
    // The balance stays at 45 until the server answers.
    EXPECT_EQ(store->wallet()->balance, 45);
    // While one purchase runs, another (or a wear change) is ignored and keeps its confirmation.
    store->setConfirming(blueName);
    runSync(store->buy(blueName));
    runSync(store->wear(std::nullopt, Kind::frame));
    EXPECT_EQ(store->confirming(), blueName);
    // Only one buy ever reached the service.
    EXPECT_EQ(coins->calls.filter("buy").size(), 1);
    held.open();
    runSync(std::move(buying));
    EXPECT_EQ(coins->calls.filter("buy").first(), QStringLiteral("buy flair-fire 45"));
    // The 25 comes from answeredWallet, the wallet the server returned.
    EXPECT_EQ(store->wallet()->balance, 25);
    EXPECT_EQ(store->justBought(), fireFlair);
    EXPECT_FALSE(store->isWorking());
    // celebrated() clears justBought.
    store->celebrated();
    EXPECT_FALSE(store->justBought());
}

TEST_F(CoinShop, RefusedPurchasesAndWearChanges)
{
    auto store = loadedShop();
    // Each row gives a buy error, the message expected, and whether the shop reloads afterwards.
    const struct {
        std::exception_ptr error;
        std::optional<QString> message;
        bool reloads;
    } cases[] = {
        {std::make_exception_ptr(CoinError::alreadyOwned()), std::nullopt, true},
        {std::make_exception_ptr(CoinError::notEnoughCoins()), QStringLiteral("Not enough Dadarudo for that yet."), true},
        {std::make_exception_ptr(CoinError::refused(QStringLiteral("Shop closed"))),
         QStringLiteral("That didn't go through. Your coins are safe, try again."), false},
        {std::make_exception_ptr(AccountFakes::Offline()),
         QStringLiteral("That didn't go through. Your coins are safe, try again."), false},
    };
    for (const auto& row : cases) {
        store->setMessage(std::nullopt);
        coins->calls.clear();
        // Only the buy call fails, and the calls are cleared first, so a shop entry can only come
        // from this row's reload.
        coins->failures["buy"] = row.error;
        runSync(store->buy(blueName));
        EXPECT_EQ(store->message(), row.message);
        // alreadyOwned and notEnoughCoins reload the shop. The other two rows do not reload, and
        // both get the generic message.
        EXPECT_EQ(coins->calls.contains("shop"), row.reloads);
        EXPECT_FALSE(store->isWorking());
        EXPECT_FALSE(store->justBought());
    }
    coins->fail("wear", AccountFakes::Offline());
    // A failed wear keeps the gold frame worn and shows its own message.
    runSync(store->wear(blueName, Kind::nameColor));
    EXPECT_EQ(store->message(), QStringLiteral("That didn't work. Try again."));
    EXPECT_EQ(store->wallet()->wearing.frame, QStringLiteral("frame-gold"));
    EXPECT_FALSE(store->isWorking());
}

TEST_F(CoinShop, PreviewDressesTheViewer)
{
    // Before a load there is no viewer to preview.
    EXPECT_FALSE(shop()->preview(redFrame));
    auto store = loadedShop();
    const auto withFlair = store->preview(fireFlair);
    ASSERT_TRUE(withFlair && withFlair->cosmetics);
    EXPECT_EQ(withFlair->cosmetics->flair, QStringLiteral("🔥"));
    EXPECT_EQ(withFlair->cosmetics->frame, QStringLiteral("frame-gold"));
    // flairAt a point 100 × 365 days past the clock's now still gives the flair, so a previewed
    // flair does not run out within that span.
    EXPECT_EQ(withFlair->cosmetics->flairAt(clock->now().addingSeconds(100.0 * 365 * 86400)), QStringLiteral("🔥"));
    EXPECT_FALSE(withFlair->accessToken);
    // A frame preview replaces the worn frame.
    EXPECT_EQ(store->preview(redFrame)->cosmetics->frame, QStringLiteral("frame-red"));
    // A boost changes nothing, so the previewed cosmetics equal what the wallet says is worn.
    EXPECT_EQ(store->preview(ShopItem{"boost", Kind::boost, "Boost", 5, std::nullopt})->cosmetics,
              coins->currentWallet.wearing);
}

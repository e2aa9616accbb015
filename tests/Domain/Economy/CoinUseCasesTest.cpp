/*
 * Tests the coin use cases: buying, the shop and boost price, pass-through calls, prank offers,
 * pranking, undoing and landing, against a fake repository and a test clock. The fake logs each
 * request with its arguments before an optional refusal, so most table tests check both the
 * failure returned and that a refused action sent nothing. The checks run in a fixed order, and
 * several rows are built so that two checks would fail at once, which shows which one wins. Prank
 * timing reads the shared test clock, which tests advance between calls.
 */
#include "Domain/Economy/CoinError.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Domain/Economy/EconomyTesting.h"

#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <gtest/gtest.h>

using namespace Domain;
using EconomyTesting::coinFailure;
using EconomyTesting::walletOf;

namespace {

// Every wallet-returning call answers with the same wallet, and every prank call with the same
// outcome.
class FakeCoins final : public CoinRepository {
public:
    // Every request in the order it was made, with its arguments. Answers are returned as copies: QCoro moves
    // from an lvalue that a coroutine returns.
    QStringList requests;
    QList<ShopItem> items;
    QList<Prank::Offer> offers;
    CoinWallet answer{7, {}, {}, {}};
    bool landed = true;
    bool fail = false;

    Support::Task<CoinWallet> wallet() override
    {
        co_return answered("wallet");
    }
    Support::Task<QList<ShopItem>> shop() override
    {
        note("shop");
        co_return QList<ShopItem>(items);
    }
    Support::Task<CoinWallet> buy(QString itemId) override { co_return answered("buy " + itemId); }
    Support::Task<CoinWallet> wear(ShopItem::Kind kind, std::optional<QString> itemId) override
    {
        // The request names the kind's raw value, for example name_color, and writes "-" when no
        // item is worn.
        co_return answered("wear " + rawValue(kind) + " " + itemId.value_or("-"));
    }
    Support::Task<CoinWallet> boost(QString memeId) override { co_return answered("boost " + memeId); }
    Support::Task<QList<Prank::Offer>> prankOffers() override
    {
        note("offers");
        co_return QList<Prank::Offer>(offers);
    }
    Support::Task<PrankOutcome> prank(QString offerId, QString targetId) override
    {
        co_return outcome("prank " + offerId + " " + targetId);
    }
    Support::Task<PrankOutcome> undoPrank(QString targetId) override { co_return outcome("undo " + targetId); }
    Support::Task<bool> landPrank() override
    {
        note("land");
        co_return bool(landed);
    }
    Support::Task<PrankOutcome> endPrank(QString targetId) override { co_return outcome("end " + targetId); }

private:
    void note(const QString& request)
    {
        requests << request;
        if (fail)
            throw CoinError::refused(QStringLiteral("server says no"));
    }
    CoinWallet answered(const QString& request)
    {
        note(request);
        return answer;
    }
    // Every prank outcome targets the account "target", is pending, and carries the current wallet
    // answer.
    PrankOutcome outcome(const QString& request)
    {
        note(request);
        Account target;
        target.id = QStringLiteral("target");
        return PrankOutcome{answer, target, true};
    }
};

Account person(QString id, bool temporary = false, std::optional<Prank> prank = std::nullopt)
{
    Account account;
    account.id = std::move(id);
    account.isTemporary = temporary;
    account.prank = std::move(prank);
    return account;
}


ShopItem shopItem(QString id, ShopItem::Kind kind, qint64 price)
{
    return ShopItem{std::move(id), kind, QStringLiteral("item"), price, std::nullopt};
}


class CoinUseCasesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeCoins> repository = std::make_shared<FakeCoins>();
    // Shared with the use cases, so advancing it here changes the "now" they read.
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    bool pranksOn = true;
    CoinUseCasesImpl useCases{repository, [this] { return pranksOn; }, clock};

    // Times are relative to the clock's current reading, so their meaning shifts once the clock
    // advances.
    Support::Date inSeconds(double seconds) const { return clock->now().addingSeconds(seconds); }
};

} // namespace

TEST(CoinError, Equality)
{
    // A missing reason and an empty reason differ; reasons compare case-sensitively; only a
    // refusal carries a server reason.
    EXPECT_EQ(CoinError::refused(), CoinError::refused(std::nullopt));
    EXPECT_NE(CoinError::refused(), CoinError::refused(QString("")));
    EXPECT_EQ(CoinError::refused(QString("no")), CoinError::refused(QString("no")));
    EXPECT_NE(CoinError::refused(QString("no")), CoinError::refused(QString("No")));
    EXPECT_NE(CoinError::notPranked(), CoinError::cantUndo());
    EXPECT_EQ(CoinError::refused(QString("no")).serverReason(), QString("no"));
    EXPECT_EQ(CoinError::onceADay().serverReason(), std::nullopt);
}

TEST_F(CoinUseCasesTest, BuyChecksInOrderAndARefusalSendsNothing)
{
    using K = ShopItem::Kind;
    // Frames and name colours already owned fail as alreadyOwned before the balance is looked at,
    // even at price 0 or when short of coins. Owned flairs can be bought again, and only the
    // balance is checked. A balance equal to the price is enough, and amounts beyond 32 bits
    // compare correctly.
    const struct {
        const char* name;
        ShopItem item;
        CoinWallet wallet;
        std::optional<CoinError> failure;
    } cases[] = {
        {"owned frame, enough coins", shopItem("f1", K::frame, 50), walletOf(100, {"f1"}), CoinError::alreadyOwned()},
        {"owned frame, too few coins", shopItem("f1", K::frame, 50), walletOf(10, {"f1"}), CoinError::alreadyOwned()},
        {"owned name colour", shopItem("c1", K::nameColor, 0), walletOf(10, {"c1"}), CoinError::alreadyOwned()},
        {"owned flair, enough coins", shopItem("x", K::flair, 50), walletOf(60, {"x"}), std::nullopt},
        {"owned flair, balance equal to price", shopItem("x", K::flair, 50), walletOf(50, {"x"}), std::nullopt},
        {"owned flair, one coin short", shopItem("x", K::flair, 50), walletOf(49, {"x"}), CoinError::notEnoughCoins()},
        {"new frame, balance equal to price", shopItem("f2", K::frame, 50), walletOf(50, {"f1"}), std::nullopt},
        {"new frame, one coin short", shopItem("f2", K::frame, 50), walletOf(49), CoinError::notEnoughCoins()},
        {"prices beyond 32 bits", shopItem("f3", K::frame, 5'000'000'001), walletOf(5'000'000'000),
         CoinError::notEnoughCoins()},
        {"balances beyond 32 bits", shopItem("f3", K::frame, 5'000'000'000), walletOf(5'000'000'000), std::nullopt},
    };
    for (const auto& c : cases) {
        repository->requests.clear();
        EXPECT_EQ(coinFailure(useCases.buy(c.item, c.wallet)), c.failure) << c.name;
        EXPECT_EQ(repository->requests, c.failure ? QStringList{} : QStringList{"buy " + c.item.id}) << c.name;
    }
}

TEST_F(CoinUseCasesTest, ShopGroupsByKindWithoutBoosts)
{
    using K = ShopItem::Kind;
    // Boosts are left out, kinds come frame before flair, and items within a kind keep the
    // server's order.
    repository->items = {shopItem("b1", K::boost, 5), shopItem("f1", K::frame, 1), shopItem("x1", K::flair, 2),
                         shopItem("f2", K::frame, 3)};
    const auto shop = TestKit::runSync(useCases.shop());
    EXPECT_EQ(shop.keys(), (QList<K>{K::frame, K::flair}));
    EXPECT_EQ(shop.value(K::frame), (QList<ShopItem>{shopItem("f1", K::frame, 1), shopItem("f2", K::frame, 3)}));

    repository->items = {shopItem("b1", K::boost, 5)};
    EXPECT_TRUE(TestKit::runSync(useCases.shop()).isEmpty());
}

TEST_F(CoinUseCasesTest, BoostPriceIsTheFirstBoostsAndAbsentOnFailure)
{
    using K = ShopItem::Kind;
    repository->items = {shopItem("f1", K::frame, 1), shopItem("b1", K::boost, 6'000'000'000),
                         shopItem("b2", K::boost, 9)};
    // The first boost's price is taken even though a later one is cheaper; the value needs 64
    // bits.
    EXPECT_EQ(TestKit::runSync(useCases.boostPrice()), qint64(6'000'000'000));
    repository->items = {shopItem("f1", K::frame, 1)};
    EXPECT_EQ(TestKit::runSync(useCases.boostPrice()), std::nullopt);

    repository->fail = true;
    // boostPrice turns a failure into nullopt, while shop passes the same failure on.
    EXPECT_EQ(TestKit::runSync(useCases.boostPrice()), std::nullopt);
    EXPECT_EQ(coinFailure(useCases.shop()), CoinError::refused(QString("server says no")));
}

TEST_F(CoinUseCasesTest, PassThroughsSendTheirArgumentsAndPassFailuresOn)
{
    TestKit::runSync(useCases.wallet());
    TestKit::runSync(useCases.wear(shopItem("c1", ShopItem::Kind::nameColor, 5), ShopItem::Kind::nameColor));
    TestKit::runSync(useCases.wear(std::nullopt, ShopItem::Kind::frame));
    // Neither boosting nor ending a prank checks anything first: the server judges.
    TestKit::runSync(useCases.boost("m1"));
    TestKit::runSync(useCases.endPrank(person("someone")));
    EXPECT_EQ(repository->requests,
              (QStringList{"wallet", "wear name_color c1", "wear frame -", "boost m1", "end someone"}));

    repository->fail = true;
    EXPECT_EQ(coinFailure(useCases.boost("m1")), CoinError::refused(QString("server says no")));
    EXPECT_EQ(coinFailure(useCases.endPrank(person("someone"))), CoinError::refused(QString("server says no")));
}

TEST_F(CoinUseCasesTest, PrankOffersFallBackToTheBuiltInOnes)
{
    EXPECT_EQ(TestKit::runSync(useCases.prankOffers()), Prank::defaultOffers());
    // Server offers replace the built-in ones; a failure falls back to the built-in list.
    repository->offers = {{"confetti", "Confetti", 5'000'000'000, 60, std::nullopt}};
    EXPECT_EQ(TestKit::runSync(useCases.prankOffers()), repository->offers);
    repository->fail = true;
    EXPECT_EQ(TestKit::runSync(useCases.prankOffers()), Prank::defaultOffers());
}

TEST_F(CoinUseCasesTest, PrankChecksInOrderAndARefusalSendsNothing)
{
    const Prank::Offer tomato = Prank::defaultOffers()[1]; // 30 coins
    const Account me = person("me");
    // Ends exactly at the clock's current time, so it counts as already over.
    const Prank endsNow{"ghost", clock->now(), std::nullopt};
    const Prank endsLater{"ghost", inSeconds(1), std::nullopt};
    // Refusals come first: no actor, a temporary actor, oneself or a temporary target. Then a live
    // prank gives alreadyPranked, and last comes the balance. The rows with an empty wallet show
    // which check wins. With no wallet the balance check is skipped.
    const struct {
        const char* name;
        Account target;
        std::optional<Account> by;
        std::optional<CoinWallet> wallet;
        std::optional<CoinError> failure;
    } cases[] = {
        {"nobody acting", person("t"), std::nullopt, walletOf(100), CoinError::refused()},
        {"temporary actor", person("t"), person("me", true), walletOf(100), CoinError::refused()},
        {"oneself", person("me"), me, walletOf(100), CoinError::refused()},
        {"temporary target", person("t", true), me, walletOf(100), CoinError::refused()},
        {"refusal before the live prank", person("t", true, endsLater), me, walletOf(0), CoinError::refused()},
        {"live prank, wallet also short", person("t", false, endsLater), me, walletOf(0), CoinError::alreadyPranked()},
        {"prank ending at the time read", person("t", false, endsNow), me, walletOf(30), std::nullopt},
        {"one coin short", person("t"), me, walletOf(29), CoinError::notEnoughCoins()},
        {"balance equal to price", person("t"), me, walletOf(30), std::nullopt},
        {"without a wallet", person("t"), me, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        repository->requests.clear();
        EXPECT_EQ(coinFailure(useCases.prank(tomato, c.target, c.by, c.wallet)), c.failure) << c.name;
        const QStringList sent = c.failure ? QStringList{} : QStringList{"prank tomato " + c.target.id};
        EXPECT_EQ(repository->requests, sent) << c.name;
    }

    // The switch is the callers' business.
    pranksOn = false;
    repository->requests.clear();
    const PrankOutcome outcome = TestKit::runSync(useCases.prank(tomato, person("t"), me, std::nullopt));
    EXPECT_EQ(repository->requests, QStringList{"prank tomato t"});
    // The outcome is the repository's, pending, carrying its wallet answer.
    EXPECT_TRUE(outcome.pending);
    EXPECT_EQ(outcome.wallet, repository->answer);
}

TEST_F(CoinUseCasesTest, UndoChecksInOrderAndARefusalSendsNothing)
{
    // Builds a target whose prank of the given kind ends that many seconds from the clock's
    // current time; 0 means it ends now.
    const auto pranked = [this](QString kind, double secondsLeft) {
        return person("t", false, Prank{std::move(kind), inSeconds(secondsLeft), std::nullopt});
    };
    const QList<Prank::Offer> builtIn = Prank::defaultOffers();
    // Same kind as the built-in jail, but with no undo price.
    const QList<Prank::Offer> jailWithoutUndo{{"jail", "Meme jail", 50, 21600, std::nullopt}};
    // Ended or absent pranks give notPranked. A kind the offers cannot undo, or one not among
    // them, gives cantUndo even with too few coins. The built-in jail row pairs 29 coins with
    // notEnoughCoins and 30 coins with success. With no wallet the balance check is skipped.
    const struct {
        const char* name;
        Account target;
        QList<Prank::Offer> offers;
        std::optional<CoinWallet> wallet;
        std::optional<CoinError> failure;
    } cases[] = {
        {"no prank", person("t"), builtIn, walletOf(100), CoinError::notPranked()},
        {"prank ended", pranked("jail", 0), builtIn, walletOf(100), CoinError::notPranked()},
        {"glitter cannot be undone", pranked("glitter", 60), builtIn, walletOf(100), CoinError::cantUndo()},
        {"kind in no offer", pranked("confetti", 60), builtIn, walletOf(100), CoinError::cantUndo()},
        {"offer without undo price, wallet short", pranked("jail", 60), jailWithoutUndo, walletOf(0),
         CoinError::cantUndo()},
        {"jail with 29 coins", pranked("jail", 60), builtIn, walletOf(29), CoinError::notEnoughCoins()},
        {"jail with 30 coins", pranked("jail", 60), builtIn, walletOf(30), std::nullopt},
        {"without a wallet", pranked("jail", 60), builtIn, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        repository->requests.clear();
        EXPECT_EQ(coinFailure(useCases.undoPrank(c.target, c.offers, c.wallet)), c.failure) << c.name;
        EXPECT_EQ(repository->requests, c.failure ? QStringList{} : QStringList{"undo t"}) << c.name;
    }
}

TEST_F(CoinUseCasesTest, PranksReadTheClockAtTheCall)
{
    const Account target = person("t", false, Prank{"jail", inSeconds(60), std::nullopt});
    EXPECT_EQ(coinFailure(useCases.prank(Prank::defaultOffers()[0], target, person("me"), std::nullopt)),
              CoinError::alreadyPranked());
    // After 60 seconds the prank ends exactly now, so the same target can be pranked again and can
    // no longer be undone.
    clock->advance(std::chrono::seconds(60));
    EXPECT_EQ(coinFailure(useCases.prank(Prank::defaultOffers()[0], target, person("me"), std::nullopt)), std::nullopt);
    EXPECT_EQ(coinFailure(useCases.undoPrank(target, Prank::defaultOffers(), std::nullopt)), CoinError::notPranked());
}

TEST_F(CoinUseCasesTest, LandingFollowsTheSwitchAndNeverFails)
{
    // landPrank returns the repository's answer and turns a failure into false.
    EXPECT_TRUE(useCases.pranksEnabled());
    EXPECT_TRUE(TestKit::runSync(useCases.landPrank()));
    repository->landed = false;
    EXPECT_FALSE(TestKit::runSync(useCases.landPrank()));
    repository->fail = true;
    EXPECT_FALSE(TestKit::runSync(useCases.landPrank()));
    EXPECT_EQ(repository->requests, (QStringList{"land", "land", "land"}));

    // The switch is asked on every call.
    pranksOn = false;
    EXPECT_FALSE(useCases.pranksEnabled());
    // With the switch off, landPrank returns false without a request, so the log stays at three.
    EXPECT_FALSE(TestKit::runSync(useCases.landPrank()));
    EXPECT_EQ(repository->requests.size(), 3);
}

/*
 * Tests the achievements screen, the reward view model and the static badge art tables against
 * FakeAchievements and FakeCoins. The fixture's helpers start a load, answer or fail the last
 * pending groups request, and wait for it. The user's own screen also reads the wallet and shows
 * its balance when one is known. Otherwise coins are ten per earned achievement. RewardViewModel
 * asks for the given ids and counts ten coins for each achievement returned.
 */
#include "Presentation/Economy/AchievementArt.h"
#include "Presentation/Economy/AchievementsScreenViewModel.h"
#include "Presentation/Economy/RewardViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace EconomyFakes;
using Presentation::AchievementsScreenViewModel;
using Presentation::LoadKind;
using Presentation::RewardViewModel;
using TestKit::runSync;
using Tier = Presentation::AchievementArt::Tier;

namespace {

class Achievements : public ::testing::Test {
protected:
    // Loads and answers the wallet (when asked) and then the groups with `groups`.
    void loadWith(AchievementsScreenViewModel& screen, const QList<Domain::AchievementGroup>& groups)
    {
        auto loading = screen.load();
        // groupAnswers.back() is the request this load has just made, so load must have asked for
        // the groups before its task is waited on.
        achievements->groupAnswers.back().open(groups);
        runSync(std::move(loading));
    }
    void loadFailing(AchievementsScreenViewModel& screen)
    {
        auto loading = screen.load();
        achievements->groupAnswers.back().fail(AccountFakes::Offline());
        runSync(std::move(loading));
    }

    // Every screen in these tests shares these fakes, which log the calls made to them.
    std::shared_ptr<FakeAchievements> achievements = std::make_shared<FakeAchievements>();
    std::shared_ptr<FakeCoins> coins = std::make_shared<FakeCoins>();
    // Two of three earned.
    const QList<Domain::AchievementGroup> earnedTwo{
        achievementGroup(1, {achievement(1, true), achievement(3, false)}),
        achievementGroup(2, {achievement(12, true)}),
    };
};

} // namespace

TEST_F(Achievements, AnotherPersonsScreenHasNoShopAndCountsTenCoinsAnAchievement)
{
    // The second argument, false, marks another person's screen, which has no shop and never asks
    // for the wallet.
    AchievementsScreenViewModel screen("5", false, achievements, coins);
    EXPECT_FALSE(screen.hasShop());
    loadWith(screen, earnedTwo);
    EXPECT_TRUE(coins->calls.isEmpty());
    EXPECT_EQ(achievements->calls, QStringList{"groups 5"});
    EXPECT_EQ(screen.earnedCount(), 2);
    EXPECT_EQ(screen.totalCount(), 3);
    // No wallet is read, so coins are 2 earned × 10 = 20.
    EXPECT_EQ(screen.coins(), 20);
    EXPECT_EQ(screen.groups(), earnedTwo);
}

TEST_F(Achievements, OwnScreenShowsTheKnownBalance)
{
    AchievementsScreenViewModel screen("7", true, achievements, coins);
    EXPECT_TRUE(screen.hasShop());
    // The wallet request fails, yet the screen still loads and falls back to 10 coins per earned
    // achievement.
    coins->fail("wallet", AccountFakes::Offline());
    loadWith(screen, earnedTwo);
    EXPECT_FALSE(screen.walletBalance());
    EXPECT_EQ(screen.coins(), 20);
    EXPECT_EQ(screen.state().kind(), LoadKind::ready);

    // A balance of 0 wins over the earned achievements; the wallet is read before the groups.
    coins->failures.clear();
    coins->currentWallet.balance = 0;
    QSignalSpy coinsSpy(&screen, &AchievementsScreenViewModel::coinsChanged);
    loadWith(screen, earnedTwo);
    EXPECT_EQ(screen.walletBalance(), 0);
    EXPECT_EQ(screen.coins(), 0);
    // Coins go from 20 to 0, so coinsChanged fires exactly once.
    EXPECT_EQ(coinsSpy.count(), 1);
}

TEST_F(Achievements, EmptyAndFailedLoads)
{
    // A null coin service is accepted for another person's screen.
    AchievementsScreenViewModel screen("5", false, achievements, nullptr);
    loadWith(screen, {});
    // No groups gives the empty state, with zero counts and zero coins.
    EXPECT_EQ(screen.state().kind(), LoadKind::empty);
    EXPECT_EQ(screen.earnedCount(), 0);
    EXPECT_EQ(screen.totalCount(), 0);
    EXPECT_EQ(screen.coins(), 0);
    loadFailing(screen);
    EXPECT_EQ(screen.state().kind(), LoadKind::failed);
    loadWith(screen, earnedTwo);
    // A failure after a successful load keeps the groups loaded before it.
    loadFailing(screen);
    EXPECT_EQ(screen.groups(), earnedTwo);

    // shown() carries achievement 12 from the loaded groups until dismissShown clears it.
    screen.showAchievement(12);
    ASSERT_TRUE(screen.shown());
    EXPECT_EQ(screen.shown()->id, 12);
    screen.dismissShown();
    EXPECT_FALSE(screen.shown());
}

TEST(AchievementArt, BadgesAndTiers)
{
    using namespace Presentation::AchievementArt;
    // There are 29 tiers. Ids with no art give nullopt: 0, 5 and 33 have no image, and 7 and -1
    // have no tier.
    EXPECT_EQ(tiers().size(), 29);
    EXPECT_FALSE(imageName(5));
    EXPECT_FALSE(imageName(33));
    EXPECT_FALSE(imageName(0));
    EXPECT_EQ(imageName(2), QStringLiteral("achievement-2"));
    // tier accepts an achievement as well as a bare id.
    EXPECT_EQ(tier(achievement(40, true)), Tier::bronze);
    EXPECT_EQ(tier(achievement(12, true)), Tier::special);
    EXPECT_EQ(tier(achievement(25, true)), Tier::platinum);
    EXPECT_FALSE(tier(7));
    EXPECT_FALSE(tier(-1));
    EXPECT_EQ(tier(6), Tier::cosmic);
    // The tier order puts special before bronze.
    EXPECT_LT(Tier::special, Tier::bronze);
}

TEST(Reward, CoinsForTheAchievementsShown)
{
    auto achievements = std::make_shared<FakeAchievements>();
    RewardViewModel reward({4, 99, 2}, achievements);
    EXPECT_EQ(reward.coinsEarned(), 0);
    auto loading = reward.load();
    // The ids reach the use case in the order given to the constructor.
    EXPECT_EQ(achievements->calls, QStringList{"earned 4,99,2"});
    achievements->earnedAnswers.back().open(QList<Domain::Achievement>{achievement(4, true), achievement(2, true)});
    runSync(std::move(loading));
    ASSERT_EQ(reward.state().kind(), LoadKind::ready);
    EXPECT_EQ(reward.state().value()->at(0).id, 4);
    // Only 4 and 2 come back earned, so coinsEarned is 2 × 10 = 20, and the first one shown is 4.
    EXPECT_EQ(reward.coinsEarned(), 20);

    // Turning pages leaves the state alone; a failed reload replaces the list.
    QSignalSpy state(&reward, &RewardViewModel::stateChanged);
    reward.setPage(1);
    EXPECT_EQ(state.count(), 0);
    auto failing = reward.load();
    achievements->earnedAnswers.back().fail(AccountFakes::Offline());
    runSync(std::move(failing));
    EXPECT_EQ(reward.state().kind(), LoadKind::failed);
    // After the failed reload no coins are counted.
    EXPECT_EQ(reward.coinsEarned(), 0);

    RewardViewModel none({}, achievements);
    auto empty = none.load();
    achievements->earnedAnswers.back().open(QList<Domain::Achievement>{});
    runSync(std::move(empty));
    // An empty answer gives the empty state.
    EXPECT_EQ(none.state().kind(), LoadKind::empty);
}

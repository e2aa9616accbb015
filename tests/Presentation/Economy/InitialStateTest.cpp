/*
 * Checks that each economy view model starts in its documented state when it is constructed over
 * fakes and never loaded. No view model's construction makes any service request, which the empty
 * call logs at the end confirm.
 */
#include "Presentation/Economy/AchievementsScreenViewModel.h"
#include "Presentation/Economy/AwardGiversViewModel.h"
#include "Presentation/Economy/CoinShopViewModel.h"
#include "Presentation/Economy/LeaderboardScreenViewModel.h"
#include "Presentation/Economy/MemeAwardsViewModel.h"
#include "Presentation/Economy/RewardViewModel.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <gtest/gtest.h>

using namespace EconomyFakes;
using namespace Presentation;

// A view model built with fakes and never started shows exactly its stated initial values.
TEST(EconomyScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    auto achievements = std::make_shared<FakeAchievements>();
    auto coins = std::make_shared<FakeCoins>();
    auto awards = std::make_shared<FakeAwards>();

    // "5" is the account id and `true` marks the screen as the viewer's own. The balance stays
    // unset and the coins stay 0 until a load runs.
    AchievementsScreenViewModel achievementsScreen("5", true, achievements, coins);
    EXPECT_EQ(achievementsScreen.state().kind(), LoadKind::loading);
    EXPECT_FALSE(achievementsScreen.shown());
    EXPECT_FALSE(achievementsScreen.walletBalance());
    EXPECT_EQ(achievementsScreen.accountId(), QStringLiteral("5"));
    EXPECT_TRUE(achievementsScreen.isMine());
    EXPECT_EQ(achievementsScreen.coins(), 0);

    // The reward starts on page 0 with the ids it was given, and no coins are earned yet.
    RewardViewModel reward({1, 2}, achievements);
    EXPECT_EQ(reward.state().kind(), LoadKind::loading);
    EXPECT_EQ(reward.page(), 0);
    EXPECT_EQ(reward.ids(), (QList<qint64>{1, 2}));
    EXPECT_EQ(reward.coinsEarned(), 0);

    // With both flags false the board starts on the week range, with nothing cached for it yet.
    LeaderboardScreenViewModel leaderboard(achievements, false, false);
    EXPECT_EQ(leaderboard.range(), Domain::LeaderboardRange::week);
    EXPECT_EQ(leaderboard.state().kind(), LoadKind::loading);
    EXPECT_FALSE(leaderboard.cached(Domain::LeaderboardRange::week));

    Domain::FeedMeme meme;
    meme.id = QStringLiteral("m1");
    // The award sheets show the built-in awards before the server's list arrives.
    MemeAwardsViewModel awardSheet(meme, awards, coins, nullptr, std::nullopt, std::make_shared<NoSounds>());
    // Compares against `defaults()`, since the fake's catalogue has not been requested yet.
    EXPECT_EQ(awardSheet.awards(), Domain::MemeAward::defaults());
    EXPECT_FALSE(awardSheet.failure());
    EXPECT_FALSE(awardSheet.given());
    EXPECT_FALSE(awardSheet.giving());
    EXPECT_FALSE(awardSheet.wallet());
    EXPECT_EQ(awardSheet.meme(), meme);

    AwardGiversViewModel givers(meme, awards);
    EXPECT_EQ(givers.state().kind(), LoadKind::loading);
    EXPECT_EQ(givers.awards(), Domain::MemeAward::defaults());

    // The second argument resolves the viewer and here always yields no account, so `viewer()`
    // stays empty. The test clock is never advanced in this test.
    CoinShopViewModel shop(
        coins, []() -> Support::Task<std::optional<Domain::Account>> { co_return std::nullopt; },
        std::make_shared<TestKit::TestClock>());
    EXPECT_EQ(shop.state().kind(), LoadKind::loading);
    EXPECT_FALSE(shop.confirming());
    EXPECT_FALSE(shop.justBought());
    EXPECT_FALSE(shop.message());
    EXPECT_FALSE(shop.viewer());
    EXPECT_FALSE(shop.isWorking());
    EXPECT_FALSE(shop.wallet());

    // Empty call logs show that constructing the view models made no request to any service.
    EXPECT_TRUE(achievements->calls.isEmpty());
    EXPECT_TRUE(coins->calls.isEmpty());
    EXPECT_TRUE(awards->calls.isEmpty());
}

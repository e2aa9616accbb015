/*
 * Tests the leaderboard screen's range list, how its state reflects each answer, and its cache for
 * each range. Each `load` or `select` starts a task whose request waits on a new gate in the
 * fake's `boards`. The test opens or fails that gate and then runs the task to completion with
 * `runSync`. Answers are keyed by the range they were asked for, so a late answer can fill the
 * cache without changing what is shown.
 */
#include "Presentation/Economy/LeaderboardScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <gtest/gtest.h>

using namespace EconomyFakes;
using Domain::Leaderboard;
using Domain::LeaderboardRange;
using Presentation::LeaderboardScreenViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

class LeaderboardScreen : public ::testing::Test {
protected:
    // A board with one top entry at rank 1 for the given account id and no viewer row.
    Leaderboard board(const QString& id) const { return Leaderboard{{leaderboardEntry(1, id)}, std::nullopt}; }

    std::shared_ptr<FakeAchievements> achievements = std::make_shared<FakeAchievements>();
    // Both flags false, which limits the screen to the three basic ranges.
    LeaderboardScreenViewModel screen{achievements, false, false};
};

} // namespace

TEST_F(LeaderboardScreen, RangesOffered)
{
    // With both flags false only two days, week and month are offered. Both flags true give six
    // ranges, and points comes last.
    EXPECT_EQ(screen.ranges(), (QList<LeaderboardRange>{LeaderboardRange::twoDays, LeaderboardRange::week,
                                                        LeaderboardRange::month}));
    LeaderboardScreenViewModel all(achievements, true, true);
    EXPECT_EQ(all.rangeNames(), (QStringList{"twoDays", "week", "month", "year", "allTime", "points"}));
    LeaderboardScreenViewModel points(achievements, false, true);
    EXPECT_EQ(points.ranges().last(), LeaderboardRange::points);
}

TEST_F(LeaderboardScreen, TheViewersRowAloneStillShowsABoard)
{
    const struct {
        Leaderboard answer;
        LoadKind shown;
    } cases[] = {
        {Leaderboard{}, LoadKind::empty},
        {Leaderboard{{}, leaderboardEntry(40, "7")}, LoadKind::ready},
        {Leaderboard{{leaderboardEntry(1, "3")}, std::nullopt}, LoadKind::ready},
    };
    // Each load appends one gate, so `back()` is always the request this iteration just started.
    for (const auto& row : cases) {
        auto loading = screen.load();
        // Case by case: a board with no rows shows empty. A board with only the viewer's row at
        // rank 40 shows ready. A board with one top row shows ready.
        achievements->boards.back().open(row.answer);
        runSync(std::move(loading));
        EXPECT_EQ(screen.state().kind(), row.shown);
    }
    // The last case had no viewer row, so there is no viewer entry to show.
    const QVariant you = screen.youForView();
    EXPECT_TRUE(you.isNull());
    auto withYou = screen.load();
    achievements->boards.back().open(Leaderboard{{leaderboardEntry(1, "3")}, leaderboardEntry(40, "7")});
    runSync(std::move(withYou));
    // The viewer's row is exposed separately from the top list, and only the single top entry is
    // counted in `topForView`.
    EXPECT_EQ(screen.youForView().toMap().value("accountId"), QStringLiteral("7"));
    EXPECT_EQ(screen.youForView().toMap().value("rank"), 40);
    EXPECT_EQ(screen.topForView().size(), 1);
}

TEST_F(LeaderboardScreen, ACachedBoardShowsAtOnceWhileItRefreshes)
{
    auto week = screen.load();
    achievements->boards.back().open(board("1"));
    runSync(std::move(week));

    auto month = screen.select(LeaderboardRange::month);
    // Nothing is cached for month yet, so switching to it shows loading.
    EXPECT_EQ(screen.state().kind(), LoadKind::loading);
    achievements->boards.back().fail(AccountFakes::Offline());
    runSync(std::move(month));
    EXPECT_EQ(screen.state().kind(), LoadKind::failed);

    auto back = screen.select(LeaderboardRange::week);
    // Week was cached by the first load, so it shows at once while its refresh is pending.
    EXPECT_EQ(screen.state().value(), board("1"));
    achievements->boards.back().fail(AccountFakes::Offline());
    runSync(std::move(back));
    // A failed refresh keeps the cached board on screen instead of showing failed.
    EXPECT_EQ(screen.state().value(), board("1"));
    auto fresh = screen.select(LeaderboardRange::week);
    achievements->boards.back().open(board("2"));
    runSync(std::move(fresh));
    EXPECT_EQ(screen.state().value(), board("2"));
}

TEST_F(LeaderboardScreen, AnAnswerForARangeLeftFillsOnlyTheCache)
{
    auto week = screen.load();
    // Both requests are pending at once. `boards[0]` belongs to week and `boards[1]` to month.
    auto month = screen.select(LeaderboardRange::month);
    achievements->boards[0].open(board("1"));
    runSync(std::move(week));
    // The week answer arrives after month was selected, so only the cache takes it and the screen
    // keeps loading.
    EXPECT_EQ(screen.state().kind(), LoadKind::loading);
    EXPECT_EQ(screen.cached(LeaderboardRange::week), board("1"));
    achievements->boards[1].open(board("9"));
    runSync(std::move(month));
    EXPECT_EQ(screen.state().value(), board("9"));
    // The raw values logged are 7 for week and 30 for month.
    EXPECT_EQ(achievements->calls, (QStringList{"board 7", "board 30"}));

    // A failure while empty shows failed.
    auto empty = screen.load();
    achievements->boards.back().open(Leaderboard{});
    runSync(std::move(empty));
    auto failing = screen.load();
    achievements->boards.back().fail(AccountFakes::Offline());
    runSync(std::move(failing));
    EXPECT_EQ(screen.state().kind(), LoadKind::failed);
}

/*
 * Checks how a leaderboard is built from server rows: which rows make the top list and in what
 * order, where the podium ends, which row is the viewer's and when it is shown apart from the top.
 * It also checks the ranges the leaderboard picker offers and their raw encodings. Rows come from
 * the local row() helper, so only rank, score and account id vary between them, and the shared
 * economy testing header supplies readable printing for failed comparisons.
 */
#include "Domain/Economy/Leaderboard.h"
#include "Domain/Economy/LeaderboardRange.h"
#include "Domain/Economy/EconomyTesting.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Only the account id is set; every other account field keeps its default, so rows differ only in
// rank, score and id.
LeaderboardEntry row(std::optional<qint64> rank, QString accountId, qint64 score = 0)
{
    Account account;
    account.id = std::move(accountId);
    return LeaderboardEntry{rank, score, account};
}

// Reduces rows to their ids in order, so list checks read as short string lists.
QList<QString> accountsOf(const QList<LeaderboardEntry>& rows)
{
    QList<QString> ids;
    for (const LeaderboardEntry& entry : rows)
        ids.append(entry.id());
    return ids;
}

} // namespace

TEST(Leaderboard, EmptyRows)
{
    const Leaderboard board = Leaderboard::fromEntries({}, QStringLiteral("me"), 25);
    EXPECT_TRUE(board.top.isEmpty());
    EXPECT_EQ(board.you, std::nullopt);
    EXPECT_TRUE(board.podium().isEmpty());
    EXPECT_TRUE(board.belowPodium().isEmpty());
    EXPECT_EQ(board.youBelow(), std::nullopt);
}

// Top keeps ranks 1 through the limit, sorted by rank with tied ranks in input order; rank 0,
// negative ranks, no rank, and 26 with a limit of 25 are all dropped. The podium goes by rank up
// to 3, so with two rows tied at 2 it holds four entries.
TEST(Leaderboard, TopKeepsRanksOneToSizeInRankOrderAndServerOrderOnTies)
{
    const Leaderboard board = Leaderboard::fromEntries(
        {row(3, "c"), row(0, "zero"), row(1, "a"), row(-2, "negative"), row(std::nullopt, "unranked"), row(26, "far"),
         row(2, "b1"), row(25, "last"), row(2, "b2"), row(4, "d")},
        std::nullopt, 25);
    EXPECT_EQ(accountsOf(board.top), (QList<QString>{"a", "b1", "b2", "c", "d", "last"}));
    EXPECT_EQ(accountsOf(board.podium()), (QList<QString>{"a", "b1", "b2", "c"}));
    EXPECT_EQ(accountsOf(board.belowPodium()), (QList<QString>{"d", "last"}));
    EXPECT_EQ(board.you, std::nullopt);

    EXPECT_EQ(accountsOf(Leaderboard::fromEntries({row(3, "c"), row(1, "a"), row(2, "b")}, std::nullopt, 25).top),
              (QList<QString>{"a", "b", "c"}));
    // With a limit of 1 only rank 1 is kept, whatever the input order.
    EXPECT_EQ(accountsOf(Leaderboard::fromEntries({row(2, "b"), row(1, "a")}, std::nullopt, 1).top),
              QList<QString>{"a"});
}

// you is the first row whose id equals the viewer's exactly; youBelow returns it only when that
// account does not appear in top, as when ranked past the limit or unranked.
TEST(Leaderboard, ViewerRowAndWhetherItShowsApart)
{
    const struct {
        const char* name;
        QList<LeaderboardEntry> rows;
        std::optional<QString> viewer;
        std::optional<LeaderboardEntry> you;
        bool apart;
    } cases[] = {
        {"ranked 26 of 25", {row(1, "a"), row(26, "me")}, QStringLiteral("me"), row(26, "me"), true},
        {"without a rank", {row(1, "a"), row(std::nullopt, "me")}, QStringLiteral("me"), row(std::nullopt, "me"), true},
        {"on the podium", {row(1, "a"), row(2, "me", 7)}, QStringLiteral("me"), row(2, "me", 7), false},
        // The first row is outside `top`, but the account is in it through the second: not shown apart.
        {"first of two rows", {row(30, "me", 1), row(1, "a"), row(4, "me", 2)}, QStringLiteral("me"),
         row(30, "me", 1), false},
        {"signed out", {row(1, "me")}, std::nullopt, std::nullopt, false},
        {"no row", {row(1, "a")}, QStringLiteral("me"), std::nullopt, false},
        {"ids compared exactly", {row(1, "Me")}, QStringLiteral("me"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        const Leaderboard board = Leaderboard::fromEntries(c.rows, c.viewer, 25);
        EXPECT_EQ(board.you, c.you) << c.name;
        EXPECT_EQ(board.youBelow(), c.apart ? c.you : std::nullopt) << c.name;
    }
}

// Each range's raw value round-trips, days is zero for both all-time and points, and
// allLeaderboardRanges lists them in this table's order; raw values matching no range, such as 14
// or 366, give none.
TEST(LeaderboardRange, ValuesAndRawValues)
{
    using R = LeaderboardRange;
    const struct {
        R range;
        qint64 raw;
        qint64 days;
        bool points;
    } cases[] = {
        {R::twoDays, 2, 2, false}, {R::week, 7, 7, false},   {R::month, 30, 30, false},
        {R::year, 365, 365, false}, {R::allTime, 0, 0, false}, {R::points, -1, 0, true},
    };
    QList<R> order;
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.range), c.raw);
        EXPECT_EQ(leaderboardRange(c.raw), c.range);
        EXPECT_EQ(days(c.range), c.days);
        EXPECT_EQ(isPoints(c.range), c.points);
        order.append(c.range);
    }
    EXPECT_EQ(allLeaderboardRanges(), order);
    for (const qint64 bad : {qint64(14), qint64(1), qint64(-2), qint64(366)})
        EXPECT_EQ(leaderboardRange(bad), std::nullopt) << bad;
}

// The first flag adds year and all-time, the second adds points at the end; the three short ranges
// lead in every combination.
TEST(LeaderboardRange, PickerLists)
{
    using R = LeaderboardRange;
    EXPECT_EQ(shownLeaderboardRanges(false, false), (QList<R>{R::twoDays, R::week, R::month}));
    EXPECT_EQ(shownLeaderboardRanges(true, false), (QList<R>{R::twoDays, R::week, R::month, R::year, R::allTime}));
    EXPECT_EQ(shownLeaderboardRanges(false, true), (QList<R>{R::twoDays, R::week, R::month, R::points}));
    EXPECT_EQ(shownLeaderboardRanges(true, true),
              (QList<R>{R::twoDays, R::week, R::month, R::year, R::allTime, R::points}));
}

/*
 * Tests the achievement use cases against a fake repository that logs every request and can be set
 * to fail or to hold back its leaderboard rows. Each test sets the fake's answers, runs a use case
 * to completion with runSync, and then checks the result together with the requests that were
 * sent. Grouping, earned-order lookup, the mapping from leaderboard range to query, the top-25 cut
 * with the viewer row, and the best-effort reporting calls are covered. One test uses a gate to
 * prove the viewer is read while the rows are still loading.
 */
#include "Domain/Economy/AchievementUseCases.h"
#include "Domain/Economy/EconomyTesting.h"

#include "Support/Errors.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

// The string log in requests records only which calls were made, in order. The query lists record
// the arguments of the two calls that take any.
class FakeAchievements final : public AchievementRepository {
public:
    // Every request in the order it was made. Answers are returned as copies: QCoro moves from an lvalue
    // that a coroutine returns.
    QStringList requests;
    QList<std::pair<QString, std::optional<QList<qint64>>>> achievementQueries;
    QList<std::pair<qint64, bool>> leaderboardQueries;
    QList<Achievement> answer;
    QList<LeaderboardEntry> rows;
    std::optional<QString> viewer = QStringLiteral("me");
    // Every call except viewerAccountId throws Support::Error when this is set, after logging the
    // request. A gated leaderboard call ignores it.
    bool fail = false;
    // When set, the leaderboard rows wait for it.
    std::shared_ptr<TestKit::Gate<QList<LeaderboardEntry>>> rowsGate;

    Support::Task<QList<Achievement>> achievements(QString accountId, std::optional<QList<qint64>> ids) override
    {
        requests << "achievements";
        achievementQueries.append({accountId, ids});
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return QList<Achievement>(answer);
    }
    Support::Task<void> trigger(AchievementTrigger) override
    {
        requests << "trigger";
        if (fail)
            throw Support::Error(QStringLiteral("refused"));
        co_return;
    }
    Support::Task<QList<LeaderboardEntry>> leaderboard(qint64 days, bool byPoints) override
    {
        requests << "leaderboard";
        leaderboardQueries.append({days, byPoints});
        // The request is logged before the wait, so a test can see the leaderboard call went out
        // before the viewer was asked.
        if (rowsGate) {
            // A local copy of the shared pointer keeps the gate alive across the suspension, even
            // if the fixture's pointer is reset meanwhile.
            const auto gate = rowsGate;
            co_return co_await gate->wait();
        }
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return QList<LeaderboardEntry>(rows);
    }
    Support::Task<void> updateScore() override
    {
        requests << "updateScore";
        if (fail)
            throw Support::Error(QStringLiteral("refused"));
        co_return;
    }
    Support::Task<std::optional<QString>> viewerAccountId() override
    {
        requests << "viewer";
        co_return std::optional<QString>(viewer);
    }
};

// Builds an earned achievement named "a<id>", with no category and no icon.
Achievement earnedAchievement(qint64 id)
{
    return Achievement{id, QStringLiteral("a%1").arg(id), {}, std::nullopt, std::nullopt, true};
}

// Points fall as rank rises, so rank 1 has 99 points, which keeps rows distinct when compared.
LeaderboardEntry rankedRow(qint64 rank, QString accountId)
{
    Account account;
    account.id = std::move(accountId);
    return LeaderboardEntry{rank, 100 - rank, account};
}

class AchievementUseCasesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAchievements> repository = std::make_shared<FakeAchievements>();
    // Members are initialised in declaration order, so the repository exists before the use cases
    // take it.
    AchievementUseCasesImpl useCases{repository};
};

} // namespace

TEST_F(AchievementUseCasesTest, GroupsAnAccountsAchievements)
{
    // Answered in order 3, 1, yet id 1 comes first, so grouping sorts by id.
    repository->answer = {earnedAchievement(3), earnedAchievement(1)};
    const QList<AchievementGroup> groups = TestKit::runSync(useCases.groups(QStringLiteral("42")));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].achievements[0].id, 1);
    ASSERT_EQ(repository->achievementQueries.size(), 1);
    EXPECT_EQ(repository->achievementQueries[0].first, "42");
    // Grouping an account asks for all its achievements, so the id filter is nullopt.
    EXPECT_EQ(repository->achievementQueries[0].second, std::nullopt);

    repository->fail = true;
    EXPECT_THROW(TestKit::runSync(useCases.groups(QStringLiteral("42"))), Support::Error);
}

TEST_F(AchievementUseCasesTest, EarnedFollowsTheAskedOrder)
{
    repository->answer = {earnedAchievement(3), earnedAchievement(5), earnedAchievement(8)};
    const QList<Achievement> found = TestKit::runSync(useCases.earned({5, 3, 9, 5}));
    QList<qint64> ids;
    for (const Achievement& a : found)
        ids.append(a.id);
    // 9 was not returned, 8 was not asked for, and 5 asked twice comes twice.
    EXPECT_EQ(ids, (QList<qint64>{5, 3, 5}));
    ASSERT_EQ(repository->achievementQueries.size(), 1);
    // earned resolves the viewer first and queries with that account, passing the asked ids
    // through unchanged, duplicates included.
    EXPECT_EQ(repository->achievementQueries[0].first, "me");
    EXPECT_EQ(repository->achievementQueries[0].second, (QList<qint64>{5, 3, 9, 5}));
}

TEST_F(AchievementUseCasesTest, EarnedAsksNothingItNeedNot)
{
    // An empty id list returns at once without any request, not even for the viewer.
    EXPECT_TRUE(TestKit::runSync(useCases.earned({})).isEmpty());
    EXPECT_TRUE(repository->requests.isEmpty());

    repository->viewer = std::nullopt;
    // When signed out, only the viewer is asked and the result is empty.
    EXPECT_TRUE(TestKit::runSync(useCases.earned({1})).isEmpty());
    EXPECT_EQ(repository->requests, QStringList{"viewer"});

    repository->viewer = QStringLiteral("me");
    repository->fail = true;
    EXPECT_THROW(TestKit::runSync(useCases.earned({1})), Support::Error);
}

TEST_F(AchievementUseCasesTest, LeaderboardAsksForTheRangesDaysAndRanking)
{
    using R = LeaderboardRange;
    // The expected queries show points maps to 0 days ranked by points, week to 7, allTime to 0
    // and year to 365, all three ranked otherwise.
    for (const R range : {R::points, R::week, R::allTime, R::year})
        TestKit::runSync(useCases.leaderboard(range));
    EXPECT_EQ(repository->leaderboardQueries,
              (QList<std::pair<qint64, bool>>{{0, true}, {7, false}, {0, false}, {365, false}}));
}

TEST_F(AchievementUseCasesTest, LeaderboardKeepsTwentyFiveRanksAndFindsTheViewer)
{
    // Thirty rows with the viewer at rank 27, outside the 25 kept, so youBelow must return that
    // row.
    for (qint64 rank = 1; rank <= 30; ++rank)
        repository->rows.append(rankedRow(rank, QString::number(rank)));
    repository->viewer = QStringLiteral("27");
    const Leaderboard board = TestKit::runSync(useCases.leaderboard(LeaderboardRange::month));
    EXPECT_EQ(board.top.size(), 25);
    EXPECT_EQ(board.youBelow(), rankedRow(27, "27"));

    repository->viewer = std::nullopt;
    const Leaderboard signedOut = TestKit::runSync(useCases.leaderboard(LeaderboardRange::month));
    EXPECT_EQ(signedOut.top.size(), 25);
    // Signed out, the top is still cut to 25 and there is no viewer row.
    EXPECT_EQ(signedOut.you, std::nullopt);
}

TEST_F(AchievementUseCasesTest, LeaderboardReadsTheViewerWhileTheRowsLoad)
{
    repository->rowsGate = std::make_shared<TestKit::Gate<QList<LeaderboardEntry>>>();
    bool done = false;
    std::optional<Leaderboard> board;
    // The references are parameters rather than captures because parameters live in the coroutine
    // frame, while the lambda object ends with this statement.
    auto job = [](AchievementUseCasesImpl& useCases, bool& done,
                  std::optional<Leaderboard>& board) -> QCoro::Task<void> {
        board = co_await useCases.leaderboard(LeaderboardRange::week);
        done = true;
    }(useCases, done, board);
    // Runs pending events so the job reaches its wait; the log then shows the viewer was asked
    // while the rows were still held.
    TestKit::drainEvents();
    EXPECT_EQ(repository->requests, (QStringList{"leaderboard", "viewer"}));
    EXPECT_FALSE(done);
    // Opening the gate releases a single row belonging to "me", and runSync lets the job finish.
    repository->rowsGate->open(QList<LeaderboardEntry>{rankedRow(1, "me")});
    TestKit::runSync(std::move(job));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->you, rankedRow(1, "me"));
}

TEST_F(AchievementUseCasesTest, LeaderboardPassesTheRowsFailureOn)
{
    repository->fail = true;
    EXPECT_THROW(TestKit::runSync(useCases.leaderboard(LeaderboardRange::week)), Support::Error);
}

TEST_F(AchievementUseCasesTest, ReportingAndScoreSyncAreBestEffort)
{
    repository->fail = true;
    // Both calls fail in the fake, yet neither throws; each request is still sent exactly once.
    EXPECT_NO_THROW(TestKit::runSync(useCases.report(AchievementTrigger::sharedApp)));
    EXPECT_NO_THROW(TestKit::runSync(useCases.syncScore()));
    EXPECT_EQ(repository->requests, (QStringList{"trigger", "updateScore"}));
}

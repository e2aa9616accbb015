/*
 * Tests the meme award rules and use cases. Pure tests cover the built-in awards, the creator's
 * share, Given ids and which awards a meme shows. Use-case tests run against a fake repository
 * whose every call is logged before an optional refusal, so each test can check both the result
 * and which requests were sent. The fixture's switch lambda reads a member on each call, so a test
 * can flip it between calls.
 */
#include "Domain/Economy/AwardUseCases.h"
#include "Domain/Economy/CoinError.h"
#include "Domain/Economy/ShownAwards.h"

#include "Domain/Economy/EconomyTesting.h"
#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace Domain;
using EconomyTesting::coinFailure;
using EconomyTesting::walletOf;

namespace {

// Reply contents are fixed; only the offered list and the failure flag can be changed by tests.
class FakeAwards final : public AwardRepository {
public:
    // Every request in the order it was made, with its arguments. Answers are returned as copies: QCoro moves
    // from an lvalue that a coroutine returns.
    QStringList requests;
    QList<MemeAward> offered;
    bool fail = false;

    // The offered list is empty by default, which the fallback test relies on.
    Support::Task<QList<MemeAward>> awards() override
    {
        note("awards");
        co_return QList<MemeAward>(offered);
    }
    Support::Task<MemeAward::Outcome> give(QString awardId, QString memeId) override
    {
        note("give " + awardId + " " + memeId);
        // Answers with a wallet balance of 3 and a count of 1 for the given award.
        co_return MemeAward::Outcome{CoinWallet{3, {}, {}, {}}, {{awardId, 1}}};
    }
    Support::Task<QList<MemeAward::Given>> given(QString memeId) override
    {
        note("given " + memeId);
        Account giver;
        giver.id = QStringLiteral("42");
        co_return QList<MemeAward::Given>{{QStringLiteral("award_fire"), giver, std::nullopt}};
    }

private:
    // Logs before throwing, so a failed call still shows up in requests. The refusal carries a
    // server reason that tests compare against.
    void note(const QString& request)
    {
        requests << request;
        if (fail)
            throw CoinError::refused(QStringLiteral("server says no"));
    }
};

// Every meme has id "m1", so give requests read "give <award> m1".
FeedMeme memeBy(std::optional<QString> creatorId, bool isPrivate = false)
{
    FeedMeme meme;
    meme.id = QStringLiteral("m1");
    if (creatorId) {
        Account creator;
        creator.id = *creatorId;
        meme.creator = creator;
    }
    meme.isPrivate = isPrivate;
    return meme;
}



class AwardUseCasesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAwards> repository = std::make_shared<FakeAwards>();
    bool on = true;
    AwardUseCasesImpl useCases{repository, [this] { return on; }};
};

} // namespace

TEST(MemeAward, DefaultsAndCreatorShare)
{
    const QList<MemeAward>& awards = MemeAward::defaults();
    const struct {
        const char* id;
        const char* title;
        QString emoji;
        qint64 price;
        qint64 share;
    } expected[] = {
        {"award_haha", "Haha", QStringLiteral("\U0001F602"), 10, 5},
        {"award_fire", "Fire", QStringLiteral("\U0001F525"), 25, 12},
        {"award_dead", "I'm dead", QStringLiteral("\U0001F480"), 25, 12},
        {"award_goat", "GOAT", QStringLiteral("\U0001F410"), 50, 25},
        {"award_crown", "Legendary", QStringLiteral("\U0001F451"), 100, 50},
    };
    ASSERT_EQ(awards.size(), 5);
    for (qsizetype i = 0; i < awards.size(); ++i) {
        EXPECT_EQ(awards[i], (MemeAward{expected[i].id, expected[i].title, expected[i].emoji, expected[i].price}));
        EXPECT_EQ(awards[i].creatorShare(), expected[i].share);
    }
    // The creator's share is half the price rounded down: 25 gives 12, and 9,000,000,001 gives
    // 4,500,000,000, which needs 64 bits.
    EXPECT_EQ((MemeAward{"big", "Big", "x", 9'000'000'001}.creatorShare()), 4'500'000'000);
}

TEST(MemeAward, GivenIdJoinsAwardAndGiver)
{
    Account giver;
    giver.id = QStringLiteral("abc");
    // The id joins the award id and the giver's account id with a colon.
    EXPECT_EQ((MemeAward::Given{"award_dead", giver, std::nullopt}.id()), "award_dead:abc");
}

TEST(ShownAwards, KnownAwardsGivenAtLeastOnceByCountThenListOrder)
{
    FeedMeme meme = memeBy(QStringLiteral("c"));
    // Zero and negative counts and the unknown award_party are dropped. Fire and haha tie at 2,
    // and haha comes first because it sits earlier in the known list.
    meme.awards = {{"award_fire", 2}, {"award_haha", 2}, {"award_goat", 0}, {"award_party", 5}, {"award_dead", -1}};
    const QList<MemeAward>& known = MemeAward::defaults();
    EXPECT_EQ(shownAwards(meme, known), (QList<ShownAward>{{known[0], 2}, {known[1], 2}}));

    meme.awards = {{"award_crown", 1}, {"award_dead", 7}, {"award_haha", 1}};
    // Dead leads with 7. Haha and crown tie at 1 and follow list order, index 0 before index 4.
    EXPECT_EQ(shownAwards(meme, known), (QList<ShownAward>{{known[2], 7}, {known[0], 1}, {known[4], 1}}));

    // The first of two awards with one id counts, and its position orders it.
    const MemeAward early{"award_crown", "Early", "e", 1};
    // early is listed first with the crown id, so it is used and known[4] is never consulted. At
    // count 1 it ties with haha and wins by its earlier position.
    EXPECT_EQ(shownAwards(meme, {early, known[2], known[0], known[4]}),
              (QList<ShownAward>{{known[2], 7}, {early, 1}, {known[0], 1}}));

    meme.awards.clear();
    EXPECT_TRUE(shownAwards(meme, known).isEmpty());
}

TEST_F(AwardUseCasesTest, WhoMayAward)
{
    const struct {
        const char* name;
        FeedMeme meme;
        std::optional<QString> viewer;
        bool may;
    } cases[] = {
        {"someone else's meme", memeBy(QStringLiteral("c")), QStringLiteral("v"), true},
        {"signed out", memeBy(QStringLiteral("c")), std::nullopt, false},
        {"empty viewer id", memeBy(QStringLiteral("")), QStringLiteral(""), false},
        {"own meme", memeBy(QStringLiteral("v")), QStringLiteral("v"), false},
        {"private meme", memeBy(QStringLiteral("c"), true), QStringLiteral("v"), false},
        {"no creator", memeBy(std::nullopt), QStringLiteral("v"), false},
    };
    on = false; // the switch plays no part
    for (const auto& c : cases) {
        repository->requests.clear();
        // canAward and give must agree. A refused give fails with a reasonless refusal and sends
        // no request.
        EXPECT_EQ(useCases.canAward(c.meme, c.viewer), c.may) << c.name;
        const std::optional<CoinError> failure = c.may ? std::nullopt : std::optional(CoinError::refused());
        EXPECT_EQ(coinFailure(useCases.give(MemeAward::defaults()[1], c.meme, c.viewer, std::nullopt)), failure)
            << c.name;
        EXPECT_EQ(repository->requests, c.may ? QStringList{"give award_fire m1"} : QStringList{}) << c.name;
    }
}

TEST_F(AwardUseCasesTest, GivingChecksTheWalletBeforeAnyRequest)
{
    const MemeAward fire = MemeAward::defaults()[1];
    const FeedMeme meme = memeBy(QStringLiteral("c"));
    const struct {
        std::optional<CoinWallet> wallet;
        std::optional<CoinError> failure;
    } cases[] = {
        {walletOf(25), std::nullopt},
        {walletOf(24), CoinError::notEnoughCoins()},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        repository->requests.clear();
        EXPECT_EQ(coinFailure(useCases.give(fire, meme, QStringLiteral("v"), c.wallet)), c.failure);
        EXPECT_EQ(repository->requests, c.failure ? QStringList{} : QStringList{"give award_fire m1"});
    }
    const MemeAward::Outcome outcome = TestKit::runSync(useCases.give(fire, meme, QStringLiteral("v"), walletOf(30)));
    // The outcome is the repository's answer, not anything derived from the 30 coins passed in.
    EXPECT_EQ(outcome.wallet.balance, 3);
    EXPECT_EQ(outcome.awards.value("award_fire"), 1);

    repository->fail = true;
    // A server refusal reaches the caller with its reason intact.
    EXPECT_EQ(coinFailure(useCases.give(fire, meme, QStringLiteral("v"), walletOf(30))),
              CoinError::refused(QString("server says no")));
}

TEST_F(AwardUseCasesTest, AwardsFallBackToTheBuiltInOnes)
{
    // An empty server list falls back to the built-in awards, as does a failure; a non-empty list
    // is used as it comes.
    EXPECT_EQ(TestKit::runSync(useCases.awards()), MemeAward::defaults());
    repository->offered = {{"award_party", "Party", "🎉", 5}};
    EXPECT_EQ(TestKit::runSync(useCases.awards()), repository->offered);
    repository->fail = true;
    EXPECT_EQ(TestKit::runSync(useCases.awards()), MemeAward::defaults());
}

TEST_F(AwardUseCasesTest, EnabledAsksTheSwitchEveryTime)
{
    EXPECT_TRUE(useCases.enabled());
    on = false;
    EXPECT_FALSE(useCases.enabled());
}

TEST_F(AwardUseCasesTest, GivenPassesThrough)
{
    const QList<MemeAward::Given> given = TestKit::runSync(useCases.given(memeBy(QStringLiteral("c"))));
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given[0].id(), "award_fire:42");
    repository->fail = true;
    EXPECT_EQ(coinFailure(useCases.given(memeBy(QStringLiteral("c")))), CoinError::refused(QString("server says no")));
    // Both the successful and the refused call were sent, each for meme m1.
    EXPECT_EQ(repository->requests, (QStringList{"given m1", "given m1"}));
}

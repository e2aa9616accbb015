/*
 * Tests the award sheet and the givers list over fake award and coin services, a meme-edits
 * overlay and recording sounds. The fixture's meme "m1" is by account "5" ("bob"), and every sheet
 * uses viewer "7". A sheet loads its catalogue and wallet, then gives one award at a time. A
 * success writes the updated meme into the overlay when there is one, updates the wallet and plays
 * the coin cue. A failure becomes a single message and changes nothing.
 */
#include "Presentation/Economy/AwardGiversViewModel.h"
#include "Presentation/Economy/MemeAwardsViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Support/Kit/RunSync.h"
#include "Presentation/Feed/MemeEdits.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Economy/FakeEconomy.h"

#include <gtest/gtest.h>

using namespace EconomyFakes;
using Domain::CoinError;
using Domain::FeedMeme;
using Domain::MemeAward;
using Presentation::AwardGiversViewModel;
using Presentation::LoadKind;
using Presentation::MemeAwardsViewModel;
using TestKit::runSync;

namespace {

class MemeAwards : public ::testing::Test {
protected:
    MemeAwards()
    {
        meme.id = QStringLiteral("m1");
        meme.creator = AccountFakes::account("5", "bob");
    }
    // Reads `meme` at construction, so a test changes `meme` before building a new sheet to see
    // the change.
    std::unique_ptr<MemeAwardsViewModel> sheet(bool withEdits = true)
    {
        return std::make_unique<MemeAwardsViewModel>(meme, awards, coins, withEdits ? edits : nullptr,
                                                     QStringLiteral("7"), sounds);
    }
    Domain::CoinWallet walletOf(qint64 balance) const
    {
        Domain::CoinWallet wallet;
        wallet.balance = balance;
        return wallet;
    }

    FeedMeme meme;
    std::shared_ptr<FakeAwards> awards = std::make_shared<FakeAwards>();
    std::shared_ptr<FakeCoins> coins = std::make_shared<FakeCoins>();
    std::shared_ptr<Presentation::MemeEdits> edits = std::make_shared<Presentation::MemeEdits>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    // Taken by position from the built-in list. The tests below show their ids are "award_haha"
    // and "award_goat".
    const MemeAward haha = MemeAward::defaults().at(0);
    const MemeAward goat = MemeAward::defaults().at(3);
};

} // namespace

TEST_F(MemeAwards, LoadingAndWhatTheViewerCanAfford)
{
    auto awardSheet = sheet();
    // Without a wallet every award is affordable: the server judges.
    EXPECT_TRUE(awardSheet->affords(MemeAward{"big", "Big", "💎", 1000000}));
    awards->catalogue = {haha};
    coins->currentWallet = walletOf(25);
    runSync(awardSheet->load());
    EXPECT_EQ(awardSheet->awards(), QList<MemeAward>{haha});
    // A balance of 25 affords a price of exactly 25 but not 50.
    EXPECT_TRUE(awardSheet->affords(MemeAward{"a", "A", "x", 25}));
    EXPECT_FALSE(awardSheet->affords(MemeAward{"b", "B", "x", 50}));
    // A failed wallet read forgets the wallet known before.
    coins->fail("wallet", AccountFakes::Offline());
    runSync(awardSheet->load());
    EXPECT_FALSE(awardSheet->wallet());

    EXPECT_EQ(awardSheet->creatorName(), QStringLiteral("bob"));
    // Falls back to "the creator" when the username is missing and also when there is no creator.
    meme.creator->username.reset();
    EXPECT_EQ(sheet()->creatorName(), QStringLiteral("the creator"));
    meme.creator.reset();
    EXPECT_EQ(sheet()->creatorName(), QStringLiteral("the creator"));
}

TEST_F(MemeAwards, GivingUpdatesTheMemeEverywhereAndPlaysTheCoins)
{
    // The overlay holds the viewer's vote on the meme: the new counts keep it.
    FeedMeme voted = meme;
    voted.yourVote = Domain::VoteChoice::up;
    // The overlay now holds a version of the meme with an up vote. The sheet takes the overlay's
    // copy, so that vote survives the award.
    edits->update(voted);
    // The server sends no counts here, so the sheet adds one to the given award itself, as checked
    // below.
    awards->outcome = MemeAward::Outcome{walletOf(90), {}};
    auto awardSheet = sheet();
    coins->currentWallet = walletOf(100);
    runSync(awardSheet->load());
    runSync(awardSheet->give(haha));
    EXPECT_EQ(awards->calls.last(), QStringLiteral("give award_haha m1 7"));
    // The wallet passed is the balance loaded before giving, 100, not the 90 the outcome reports.
    EXPECT_EQ(awards->walletGiven->balance, 100);
    EXPECT_EQ(awardSheet->meme().awards, (QMap<QString, qint64>{{"award_haha", 1}}));
    EXPECT_EQ(awardSheet->meme().yourVote, Domain::VoteChoice::up);
    EXPECT_EQ(edits->latest().value(meme.id), awardSheet->meme());
    EXPECT_EQ(awardSheet->wallet()->balance, 90);
    EXPECT_EQ(awardSheet->given(), haha);
    EXPECT_FALSE(awardSheet->giving());
    EXPECT_EQ(sounds->played, QList<Presentation::SoundCue>{Presentation::SoundCue::coins});

    // The server's counts replace the meme's own.
    awards->outcome = MemeAward::Outcome{walletOf(40), {{"award_goat", 3}, {"award_haha", 2}}};
    runSync(awardSheet->give(goat));
    EXPECT_EQ(awardSheet->meme().awards, (QMap<QString, qint64>{{"award_goat", 3}, {"award_haha", 2}}));

    // Without an overlay the meme itself is updated.
    auto plain = sheet(false);
    awards->outcome = MemeAward::Outcome{walletOf(40), {}};
    runSync(plain->give(goat));
    EXPECT_EQ(plain->meme().awards, (QMap<QString, qint64>{{"award_goat", 1}}));
}

TEST_F(MemeAwards, OneGiftAtATime)
{
    auto awardSheet = sheet();
    TestKit::Gate<> held;
    // Holds the first give at the fake's checkpoint so a second give can be tried while it is in
    // flight.
    awards->gates["give"] = &held;
    auto first = awardSheet->give(haha);
    EXPECT_EQ(awardSheet->giving(), QStringLiteral("award_haha"));
    // The second give finishes at once without reaching the service, since only one "give" call is
    // logged.
    runSync(awardSheet->give(goat));
    EXPECT_EQ(awards->calls.filter("give").size(), 1);
    held.open();
    runSync(std::move(first));
    EXPECT_FALSE(awardSheet->giving());
}

TEST_F(MemeAwards, RefusalsBecomeOneTextAndChangeNothing)
{
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(CoinError::notEnoughCoins()),
         "Not enough Dadarudo for that one yet. Earn them with achievements, posting every day and laughs."},
        {std::make_exception_ptr(CoinError::refused(QStringLiteral("Already given"))),
         "You already gave this meme that award. Pick another one!"},
        {std::make_exception_ptr(CoinError::refused(QStringLiteral("already given"))),
         "That didn't go through. Your coins are safe, try again."},
        {std::make_exception_ptr(CoinError::refused()), "That didn't go through. Your coins are safe, try again."},
        {std::make_exception_ptr(CoinError::alreadyOwned()), "That didn't go through. Your coins are safe, try again."},
        {std::make_exception_ptr(AccountFakes::Offline()), "That didn't go through. Your coins are safe, try again."},
    };
    auto awardSheet = sheet();
    for (const auto& row : cases) {
        awards->failures["give"] = row.error;
        runSync(awardSheet->give(haha));
        EXPECT_EQ(awardSheet->failure(), QString::fromUtf8(row.text));
        EXPECT_FALSE(awardSheet->giving());
    }
    // After every refusal the meme, the overlay, the given award and the sounds are all unchanged.
    EXPECT_EQ(awardSheet->meme(), meme);
    EXPECT_FALSE(awardSheet->given());
    EXPECT_TRUE(edits->latest().isEmpty());
    EXPECT_TRUE(sounds->played.isEmpty());
    awardSheet->dismissFailure();
    EXPECT_FALSE(awardSheet->failure());
}

TEST_F(MemeAwards, GiversAreNamedThroughTheCatalogue)
{
    awards->catalogue = {MemeAward{"award_new", "New", "✨", 5}};
    AwardGiversViewModel givers(meme, awards);
    // Until it loads, the givers list names awards through the built-in set, not the fake's
    // catalogue.
    EXPECT_EQ(givers.awards(), MemeAward::defaults());
    const MemeAward::Given given{"award_new", AccountFakes::account("3", "carol"), std::nullopt};
    auto loading = givers.load();
    // `load` requests the catalogue first and then the givers. The givers request then waits on
    // its gate.
    EXPECT_EQ(awards->calls, (QStringList{"awards", "given m1"}));
    awards->giverAnswers.back().open(QList<MemeAward::Given>{given});
    runSync(std::move(loading));
    ASSERT_EQ(givers.state().kind(), LoadKind::ready);
    EXPECT_EQ(givers.award("award_new")->title, QStringLiteral("New"));
    // A built-in award is found even when the catalogue lacks it.
    EXPECT_EQ(givers.award("award_crown")->emoji, QStringLiteral("👑"));
    EXPECT_FALSE(givers.award("award_unknown"));
    // Each giver's view map nests its award, titled from the catalogue that was loaded.
    EXPECT_EQ(givers.giversForView().first().toMap().value("award").toMap().value("title"), QStringLiteral("New"));

    // A failed reload replaces the givers shown; an empty answer is empty.
    auto failing = givers.load();
    awards->giverAnswers.back().fail(AccountFakes::Offline());
    runSync(std::move(failing));
    EXPECT_EQ(givers.state().kind(), LoadKind::failed);
    auto empty = givers.load();
    awards->giverAnswers.back().open(QList<MemeAward::Given>{});
    runSync(std::move(empty));
    EXPECT_EQ(givers.state().kind(), LoadKind::empty);
}

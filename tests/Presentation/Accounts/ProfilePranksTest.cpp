/*
 * Tests the prank side of ProfileScreenViewModel: when a screen offers a prank, what undoing one
 * costs, how prank, undoPrank and endPrank publish a PrankMoment, and how coin errors become one
 * failure text. The fixture stores bob under id 5 and the viewer's own account under id 7 in
 * FakeProfiles. screen() builds a view model and finishes its refresh, so every screen it returns
 * already shows a profile. One TestClock fills both clock parameters, letting a test move time
 * past a prank's end. answerWith sets what FakeCoins returns to the next prank call: bob's account
 * as the server now reports it.
 */
#include "Presentation/Accounts/ProfileScreenViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Economy/FakeEconomy.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QSignalSpy>
#include <chrono>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::CoinError;
using Domain::Prank;
using Domain::Profile;
using Moment = Presentation::ProfileScreenViewModel::PrankMoment;
using Presentation::ProfileScreenViewModel;
using Presentation::ProfileTarget;
using TestKit::runSync;

namespace {

class ProfilePranks : public ::testing::Test {
protected:
    ProfilePranks()
    {
        Profile bob;
        bob.account = account("5", "bob");
        profiles->profilesById.insert("5", bob);
        Profile alice;
        // The viewer's own account goes under "7", so screens for ProfileTarget::me() load it.
        alice.account = profiles->current;
        profiles->profilesById.insert("7", alice);
    }

    // A prank of that kind on the account, ending `seconds` from now.
    Prank prankEnding(const QString& kind, double seconds) const
    {
        // The end is the clock's now plus `seconds`, so a negative value gives a prank that has
        // already ended.
        return Prank{kind, clock->now().addingSeconds(seconds), QStringLiteral("alice")};
    }
    // Changes only the stored profile; a screen sees it after its next refresh.
    void pranked(const QString& kind, double seconds) { profiles->profilesById["5"].account.prank = prankEnding(kind, seconds); }

    std::unique_ptr<ProfileScreenViewModel> screen(ProfileTarget target = ProfileTarget::of(account("5", "bob")),
                                                   bool withCoins = true)
    {
        // withCoins false passes no coin service, which leaves the screen with no prank action and
        // no undo price.
        auto made = std::make_unique<ProfileScreenViewModel>(std::move(target), profiles, people, actions, &events,
                                                             withCoins ? coins : nullptr, clock, clock);
        runSync(made->refresh());
        return made;
    }
    // The outcome's target: bob as the server now has him.
    void answerWith(std::optional<Prank> prank, bool pending = false)
    {
        Domain::Account target = account("5", "bob");
        target.prank = std::move(prank);
        // A true `pending` turns the outcome into a queued prank instead of a started one.
        coins->prankOutcome = Domain::PrankOutcome{Domain::CoinWallet{}, target, pending};
    }

    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();
    std::shared_ptr<FakePeople> people = std::make_shared<FakePeople>();
    FeedFakes::ActionsKit centre;
    std::shared_ptr<Presentation::MemeActions> actions = centre.make();
    std::shared_ptr<EconomyFakes::FakeCoins> coins = std::make_shared<EconomyFakes::FakeCoins>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    Presentation::AccountEvents events;
    // The first built-in offer, the "jail" kind; with default offers its undo price reads 30.
    const Prank::Offer jail = Prank::defaultOffers().at(0);
};

} // namespace

TEST_F(ProfilePranks, WhenAPrankMayBePlayed)
{
    // A prank needs a profile other than one's own, a coin service, pranks switched on, a lasting
    // account and no prank still running.
    EXPECT_TRUE(screen()->canPrank());
    EXPECT_FALSE(screen(ProfileTarget::me())->canPrank());
    EXPECT_FALSE(screen(ProfileTarget::of(account("5", "bob")), false)->canPrank());
    coins->pranksOn = false;
    EXPECT_FALSE(screen()->canPrank());
    coins->pranksOn = true;
    profiles->profilesById["5"].account.isTemporary = true;
    EXPECT_FALSE(screen()->canPrank());
    profiles->profilesById["5"].account.isTemporary = false;
    pranked("jail", 60);
    EXPECT_FALSE(screen()->canPrank());
    // A prank that ended counts as none.
    pranked("jail", -1);
    auto over = screen();
    EXPECT_TRUE(over->canPrank());
    // With no running prank there is nothing to undo, so there is no price.
    EXPECT_FALSE(over->undoPrice());
}

TEST_F(ProfilePranks, APrankWearsOffOnTheClock)
{
    pranked("jail", 120);
    auto shown = screen();
    EXPECT_FALSE(shown->canPrank());
    EXPECT_EQ(shown->undoPrice(), 30);
    QSignalSpy changed(shown.get(), &ProfileScreenViewModel::prankStateChanged);
    // At 119 of 120 seconds the prank still runs; the 120th second ends it with exactly one
    // signal.
    clock->advance(std::chrono::seconds(119));
    EXPECT_EQ(changed.count(), 0);
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(shown->canPrank());
    EXPECT_FALSE(shown->undoPrice());
}

TEST_F(ProfilePranks, UndoPriceComesFromTheOffers)
{
    pranked("tomato", 60);
    auto shown = screen();
    // Before any offers load, the built-in offers price the undo of a tomato prank at 20.
    EXPECT_EQ(shown->undoPrice(), 20); // the built-in offers, before any load
    // The loaded offer replaces the built-in one; its last field is what undoPrice returns, 7
    // here.
    coins->offers = {Prank::Offer{"tomato", "Tomato", 30, 60, 7}};
    runSync(shown->loadPrankOffers());
    EXPECT_EQ(shown->prankOffers(), coins->offers);
    EXPECT_EQ(shown->undoPrice(), 7);
    // A kind missing from the offers has no undo price.
    pranked("unheard", 60);
    runSync(shown->refresh());
    EXPECT_FALSE(shown->undoPrice());
    // The price is also told on one's own profile; without coins there is none.
    profiles->profilesById["7"].account.prank = prankEnding("jail", 60);
    auto mine = screen(ProfileTarget::me());
    EXPECT_EQ(mine->undoPrice(), 30);
    EXPECT_FALSE(screen(ProfileTarget::me(), false)->undoPrice());
}

TEST_F(ProfilePranks, ActionsPublishTheirMoments)
{
    auto shown = screen();
    answerWith(prankEnding("jail", 3600));
    runSync(shown->prank(jail));
    // The call names the prank kind and bob's id 5; the viewer, id 7, is the one who pranks.
    EXPECT_EQ(coins->calls.last(), QStringLiteral("prank jail 5 -"));
    EXPECT_EQ(coins->prankedBy->id, QStringLiteral("7"));
    ASSERT_TRUE(shown->prankMoment());
    EXPECT_EQ(shown->prankMoment()->kind, Moment::Kind::started);
    EXPECT_EQ(shown->prankMoment()->prank, QStringLiteral("jail"));
    EXPECT_TRUE(shown->profile()->account.prank);
    EXPECT_FALSE(shown->canPrank());
    // Kept to check later that a second prank of the same kind publishes a moment that differs
    // from the first.
    const Moment first = *shown->prankMoment();

    // Undoing with the built-in offers ends the prank.
    answerWith(std::nullopt);
    runSync(shown->undoPrank());
    // No offers were loaded, so the undo goes with the built-in ones.
    EXPECT_EQ(coins->undoOffers, Prank::defaultOffers());
    EXPECT_EQ(shown->prankMoment()->kind, Moment::Kind::ended);
    EXPECT_EQ(shown->prankMoment()->prank, QStringLiteral("jail"));

    answerWith(prankEnding("jail", 3600));
    runSync(shown->prank(jail));
    EXPECT_NE(*shown->prankMoment(), first);
    answerWith(std::nullopt);
    runSync(shown->endPrank());
    EXPECT_EQ(coins->calls.last(), QStringLiteral("end 5"));
    EXPECT_EQ(shown->prankMoment()->kind, Moment::Kind::ended);

    // A queued prank keeps the screen from offering another for good.
    answerWith(prankEnding("tomato", 600), true);
    runSync(shown->prank(jail));
    EXPECT_EQ(shown->queuedPrank(), QStringLiteral("jail"));
    EXPECT_EQ(shown->prankMoment()->kind, Moment::Kind::queued);
    // Even after the tomato prank ends, the queued prank keeps canPrank false, and no toast is
    // shown.
    clock->advance(std::chrono::seconds(601));
    EXPECT_FALSE(shown->canPrank());
    EXPECT_FALSE(actions->toast());
}

TEST_F(ProfilePranks, FailuresBecomeOneShortText)
{
    auto shown = screen();
    // Refusals with their own message show it, except "Error" or no message, which fall back to
    // the generic text like the kinds without a text of their own.
    const struct {
        CoinError error;
        const char* text;
    } cases[] = {
        {CoinError::refused(QStringLiteral("Pranks are paused")), "Pranks are paused"},
        {CoinError::refused(QStringLiteral("Error")), "That didn't work. Try again."},
        {CoinError::refused(), "That didn't work. Try again."},
        {CoinError::notEnoughCoins(), "Not enough Dadarudo for that"},
        {CoinError::alreadyOwned(), "That didn't work. Try again."},
        {CoinError::alreadyPranked(), "Someone got them first 😈 Try later"},
        {CoinError::notPranked(), "It's already worn off"},
        {CoinError::onceADay(), "You pranked them today already. Tomorrow! 😈"},
        {CoinError::cantUndo(), "That one just wears off"},
    };
    for (const auto& row : cases) {
        // Each row makes the next prank call fail with its error.
        coins->fail("prank", row.error);
        runSync(shown->prank(jail));
        EXPECT_EQ(actions->failure(), QString::fromUtf8(row.text));
    }
    coins->fail("end", Offline());
    runSync(shown->endPrank());
    EXPECT_EQ(actions->failure(), QStringLiteral("That didn't work. Try again."));
    // A failed action publishes no moment and leaves no prank queued.
    EXPECT_FALSE(shown->prankMoment());
    EXPECT_FALSE(shown->queuedPrank());

    // Without coins or without a profile nothing is asked.
    coins->calls.clear();
    runSync(screen(ProfileTarget::of(account("5", "bob")), false)->prank(jail));
    // A named target that is never refreshed has no profile, so endPrank has no account to end a
    // prank on.
    ProfileScreenViewModel empty(ProfileTarget::named("nobody"), profiles, people, actions, &events, coins, clock, clock);
    runSync(empty.endPrank());
    runSync(screen(ProfileTarget::of(account("5", "bob")), false)->loadPrankOffers());
    EXPECT_TRUE(coins->calls.isEmpty());
}

TEST_F(ProfilePranks, AnOutcomeForAnAccountNoLongerShownIsDropped)
{
    // The screen follows the name "bob", so a refresh can bring a different account under it.
    profiles->profilesByName.insert("bob", profiles->profilesById["5"]);
    auto shown = screen(ProfileTarget::named("bob"));
    TestKit::Gate<> held;
    // The prank call waits on `held` until the test opens it, after the refresh has run.
    coins->gates["prank"] = &held;
    answerWith(prankEnding("jail", 3600));
    auto playing = shown->prank(jail);
    Profile carol;
    carol.account = account("6", "carol");
    // By the time of the refresh the name belongs to carol, id 6.
    profiles->profilesByName.insert("bob", carol);
    runSync(shown->refresh());
    held.open();
    runSync(std::move(playing));
    // The outcome is for id 5, which is no longer shown, so carol's profile stays as loaded, with
    // no prank and no moment.
    EXPECT_EQ(shown->profile()->account.id, QStringLiteral("6"));
    EXPECT_FALSE(shown->profile()->account.prank);
    EXPECT_FALSE(shown->prankMoment());
}

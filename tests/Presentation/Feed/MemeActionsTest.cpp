/*
 * Drives the shared MemeActions through votes, favourites, reports, viewer loading, owner and
 * staff tools, chat sharing, saving and boosts, finishing each task with runSync. Results are read
 * three ways: what the kit's fakes recorded (calls, sound cues, review prompts), the texts left in
 * toast or failure, and the meme as every screen would show it through the kit's MemeEdits
 * overlay. Fakes are steered by setting their answers, by gates that hold a call until opened, and
 * by failures registered per operation with fail and cleared between cases.
 */
#include "Presentation/Feed/MemeActions.h"

#include "Domain/Economy/CoinError.h"
#include "Domain/Feed/MemeActionError.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace FeedFakes;
using namespace std::chrono_literals;
using Domain::FeedMeme;
using Domain::VoteChoice;
using Presentation::MemeActions;
using Presentation::SoundCue;
using TestKit::runSync;

namespace {

// Each test gets a fresh kit and a MemeActions made from it, so fake state does not carry between
// tests.
class MemeActionsTest : public ::testing::Test {
protected:
    ActionsKit kit;
    std::shared_ptr<MemeActions> actions = kit.make();

    // The meme as every screen would show it now.
    std::optional<FeedMeme> shown(const FeedMeme& meme) const { return kit.edits->current(meme); }
    // Counts feed calls logged with the "seen " prefix, one per recorded impression.
    int seenCount() const { return kit.feed->calls.filter(QStringLiteral("seen ")).size(); }
};

} // namespace

TEST_F(MemeActionsTest, AMemeOnScreenForTheWholeDelayIsSeenOnce)
{
    const FeedMeme first = meme("1");
    actions->appeared(first);
    kit.clock->advance(1s);
    actions->disappeared(first);
    kit.clock->advance(5s);
    EXPECT_EQ(seenCount(), 0) << "gone before the delay";

    // Repeated appearances while already on screen do not restart the timer: the first appearance
    // at 0s is recorded by 2s, and the first case showed 1s is too short.
    actions->appeared(first);
    actions->appeared(first);
    kit.clock->advance(1s);
    actions->appeared(first);
    kit.clock->advance(1s);
    EXPECT_EQ(seenCount(), 1);
    kit.clock->advance(10s);
    EXPECT_EQ(seenCount(), 1) << "once while it stays on screen";

    actions->disappeared(first);
    actions->appeared(first);
    kit.clock->advance(2s);
    EXPECT_EQ(seenCount(), 2) << "again after leaving and coming back for the full delay";

    // Releasing the centre leaves a waiting impression to be recorded.
    actions->disappeared(first);
    actions->appeared(meme("2"));
    actions.reset();
    kit.clock->advance(2s);
    EXPECT_TRUE(kit.feed->calls.contains("seen 2"));
}

TEST_F(MemeActionsTest, VotesSoundAskTheUseCaseAndReachTheOverlay)
{
    kit.reviews->answer = true;
    // An up vote on a meme with 10 likes plays the laugh cue, shows 11 likes and the up vote in
    // the overlay, and asks for a review with the "laugh" reason, which the fake answers yes.
    runSync(actions->vote(VoteChoice::up, meme("m", 10)));
    EXPECT_EQ(kit.sounds->played, QList<SoundCue>{SoundCue::laugh});
    EXPECT_EQ(shown(meme("m"))->yourVote, VoteChoice::up);
    EXPECT_EQ(shown(meme("m"))->counts.likes, 11);
    EXPECT_EQ(kit.reviews->calls, QStringList{"laugh"});
    EXPECT_TRUE(actions->asksForReview());

    // The same vote again (on a stale copy: the overlay's copy counts) takes it back, silently.
    actions->setAsksForReview(false);
    runSync(actions->vote(VoteChoice::up, meme("m", 10)));
    EXPECT_EQ(kit.sounds->played.size(), 1);
    EXPECT_EQ(shown(meme("m"))->yourVote, std::nullopt);
    EXPECT_EQ(shown(meme("m"))->counts.likes, 10);
    EXPECT_EQ(kit.reviews->calls.size(), 1);

    kit.reviews->answer = false;
    // From no vote, voting up then down switches the vote. Only the up vote asks for a review, so
    // the review calls reach 2, and the fake's no leaves asksForReview false.
    runSync(actions->vote(VoteChoice::up, meme("m")));
    runSync(actions->vote(VoteChoice::down, meme("m")));
    EXPECT_EQ(kit.sounds->played.last(), SoundCue::nope);
    EXPECT_EQ(shown(meme("m"))->yourVote, VoteChoice::down);
    EXPECT_EQ(kit.reviews->calls.size(), 2) << "a down vote asks no review";
    EXPECT_FALSE(actions->asksForReview());
}

TEST_F(MemeActionsTest, AFavouriteShowsAtOnceAndIsUndoneWhenRefused)
{
    TestKit::Gate<> server;
    // The gate holds the server call, so the optimistic favourite and its sound can be checked
    // before any answer.
    kit.feed->gates["toggleBookmark"] = &server;
    auto adding = actions->toggleBookmark(meme("m"));
    EXPECT_TRUE(shown(meme("m"))->isBookmarked) << "before the server answers";
    EXPECT_EQ(kit.sounds->played, QList<SoundCue>{SoundCue::favourite});
    // The failure is registered before the gate opens, so the held call ends in an error and the
    // favourite is rolled back with a failure text.
    kit.feed->fail("toggleBookmark", Offline());
    server.open();
    runSync(std::move(adding));
    EXPECT_FALSE(shown(meme("m"))->isBookmarked);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't save that favourite. Try again."));

    kit.feed->gates.clear();
    kit.feed->failures.clear();
    // Removing an already bookmarked meme turns it off and plays no further sound.
    FeedMeme favourite = meme("f");
    favourite.isBookmarked = true;
    runSync(actions->toggleBookmark(favourite));
    EXPECT_FALSE(shown(favourite)->isBookmarked);
    EXPECT_EQ(kit.sounds->played.size(), 1) << "removing a favourite is silent";
}

TEST_F(MemeActionsTest, AReportHidesTheMemeAtOnceAndThanksEvenWhenItFails)
{
    TestKit::Gate<> server;
    kit.feed->gates["report"] = &server;
    // With the server held and set to fail, the meme must already be hidden and the pending report
    // cleared as soon as report starts.
    kit.feed->fail("report", Offline());
    actions->setPendingReport(meme("m"));
    auto reporting = actions->report(meme("m"), Domain::ReportReason::spam, QStringLiteral("meh"));
    EXPECT_FALSE(actions->pendingReport());
    EXPECT_FALSE(shown(meme("m")));
    server.open();
    runSync(std::move(reporting));
    EXPECT_EQ(actions->toast(), QStringLiteral("Reported. Thanks for keeping it fun 🙏"));
    EXPECT_FALSE(actions->failure());

    // removed hides the meme in the overlay and logs a "forget" call to the feed.
    runSync(actions->removed(meme("n")));
    EXPECT_FALSE(shown(meme("n")));
    EXPECT_TRUE(kit.feed->calls.contains("forget n"));
}

TEST_F(MemeActionsTest, TheViewerLoadsEachTimeAndTheBoostPriceOnceWhileTheShopIsOn)
{
    // With the shop off the viewer loads but no boost price is asked. With the shop on, an unknown
    // price is asked again on the next load, and once 40 is known it is kept: four viewer loads,
    // two price calls.
    kit.shopIsOn = false;
    runSync(actions->loadViewer());
    EXPECT_EQ(actions->viewer().accountId, QStringLiteral("1"));
    EXPECT_FALSE(actions->boostPrice());
    EXPECT_EQ(kit.coins->boostPriceCalls, 0);

    kit.shopIsOn = true;
    kit.coins->boostPriceAnswer = std::nullopt;
    runSync(actions->loadViewer());
    EXPECT_FALSE(actions->boostPrice()) << "unknown, so asked again next time";
    kit.coins->boostPriceAnswer = 40;
    runSync(actions->loadViewer());
    runSync(actions->loadViewer());
    EXPECT_EQ(actions->boostPrice(), 40);
    EXPECT_EQ(kit.coins->boostPriceCalls, 2);
    EXPECT_EQ(kit.memes->viewerCalls, 4);
}

TEST_F(MemeActionsTest, StateNotifiesOnlyOnChange)
{
    // Setting the same toast twice or clearing an already empty pending delete emits nothing, and
    // two viewer loads with the same answer emit viewerChanged once.
    QSignalSpy toasts(actions.get(), &MemeActions::toastChanged);
    actions->setToast(QStringLiteral("hi"));
    actions->setToast(QStringLiteral("hi"));
    EXPECT_EQ(toasts.count(), 1);
    QSignalSpy pending(actions.get(), &MemeActions::pendingDeleteChanged);
    actions->setPendingDelete(std::nullopt);
    EXPECT_EQ(pending.count(), 0);
    QSignalSpy viewer(actions.get(), &MemeActions::viewerChanged);
    runSync(actions->loadViewer());
    runSync(actions->loadViewer());
    EXPECT_EQ(viewer.count(), 1);
}

TEST_F(MemeActionsTest, OwnerAndStaffToolsAreOfferedByTheViewersRights)
{
    using Domain::MemeAction;
    const FeedMeme mine = meme("m", 0, QStringLiteral("1"));
    const FeedMeme theirs = meme("t", 0, QStringLiteral("2"));
    // Each row is a viewer and what it may do. The first viewer flag grants curating others' memes
    // and unmarking reposts, the second grants curating only, and nobody may curate their own
    // meme.
    const struct {
        const char* name;
        Domain::MemeViewer viewer;
        bool ownTools;
        bool curateTheirs;
        bool curateMine;
        bool unmark;
    } cases[] = {
        {"creator", {QStringLiteral("1"), false, false, false}, true, false, false, false},
        {"curator", {QStringLiteral("1"), false, true, false}, true, true, false, false},
        {"moderator", {QStringLiteral("1"), true, false, false}, true, true, false, true},
        {"nobody signed in", {std::nullopt, false, false, false}, false, false, false, false},
    };
    for (const auto& each : cases) {
        // Loading the viewer before each row replaces the rights that offers and owns read.
        kit.memes->viewerToAnswer = each.viewer;
        runSync(actions->loadViewer());
        // The four owner tools are offered only on the viewer's own meme, never on another's,
        // whatever the staff flags.
        for (MemeAction tool : {MemeAction::setPrivate, MemeAction::setCommentsDisabled, MemeAction::deleteMeme,
                                MemeAction::addTags}) {
            EXPECT_EQ(actions->offers(tool, mine), each.ownTools) << each.name;
            EXPECT_FALSE(actions->offers(tool, theirs)) << each.name;
        }
        EXPECT_EQ(actions->owns(mine), each.ownTools) << each.name;
        EXPECT_EQ(actions->offers(MemeAction::feature, theirs), each.curateTheirs) << each.name;
        EXPECT_EQ(actions->offers(MemeAction::markRepost, theirs), each.curateTheirs) << each.name;
        EXPECT_EQ(actions->offers(MemeAction::feature, mine), each.curateMine) << each.name;
        EXPECT_EQ(actions->offers(MemeAction::unmarkRepost, theirs), each.unmark) << each.name;
    }
}

TEST_F(MemeActionsTest, ServerChangesShowTheAnswerOrTheirFailureText)
{
    const FeedMeme mine = meme("m", 0, QStringLiteral("1"));
    // Owner changes take the server's answer into the overlay and leave a success toast.
    runSync(actions->setPrivate(true, mine));
    EXPECT_TRUE(shown(mine)->isPrivate);
    EXPECT_EQ(actions->toast(), QStringLiteral("🔒 Only you can see it now"));
    runSync(actions->setCommentsDisabled(true, mine));
    EXPECT_TRUE(shown(mine)->commentsDisabled);
    EXPECT_TRUE(shown(mine)->isPrivate) << "each change starts from the overlay's copy";
    EXPECT_EQ(actions->toast(), QStringLiteral("💬 Comments are off"));
    actions->setToast(std::nullopt);
    const QList<QString> cats{QStringLiteral("cats")};
    // addTags returns true on success and leaves no toast.
    EXPECT_TRUE(runSync(actions->addTags(cats, mine)));
    EXPECT_EQ(shown(mine)->tags.size(), 1);
    EXPECT_FALSE(actions->toast());

    // Each refused change must leave its own failure text, no toast and an unchanged overlay copy.
    // Only the confirmation that belongs to the operation is cleared.
    const struct {
        const char* operation;
        std::function<Support::Task<void>()> run;
        const char* failure;
    } refusals[] = {
        {"setPrivate", [&] { return actions->setPrivate(false, mine); }, "Couldn't change who sees it."},
        {"setCommentsDisabled", [&] { return actions->setCommentsDisabled(false, mine); },
         "Couldn't change comments."},
        {"unmarkRepost", [&] { return actions->unmarkRepost(mine); }, "Couldn't unmark it."},
        {"delete", [&] { return actions->deleteMeme(mine); }, "Couldn't delete it. Try again."},
    };
    for (const auto& each : refusals) {
        // Every row fails with the same notYours error, so the different texts come from the
        // operation, not the error.
        kit.memes->fail(each.operation, Domain::MemeActionError(Domain::MemeActionError::Kind::notYours));
        actions->setToast(std::nullopt);
        actions->setPendingDelete(mine);
        actions->setPendingUnmark(mine);
        const FeedMeme before = *shown(mine);
        runSync(each.run());
        EXPECT_EQ(actions->failure(), QString::fromUtf8(each.failure)) << each.operation;
        EXPECT_FALSE(actions->toast()) << each.operation;
        EXPECT_EQ(shown(mine), before) << each.operation;
        // Confirmations stay answered after a failure.
        EXPECT_EQ(actions->pendingDelete().has_value(), each.operation != QLatin1String("delete"));
        EXPECT_EQ(actions->pendingUnmark().has_value(), each.operation != QLatin1String("unmarkRepost"));
        kit.memes->failures.clear();
    }

    kit.memes->fail("addTags", Offline());
    // A failed addTags returns false as well as setting its failure text.
    EXPECT_FALSE(runSync(actions->addTags(cats, mine)));
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't add those tags."));
    kit.memes->failures.clear();
    runSync(actions->setCommentsDisabled(false, mine));
    EXPECT_FALSE(actions->failure()) << "a server change clears the last failure first";

    // Deleting hides the meme in the overlay, toasts and plays the trash cue.
    runSync(actions->deleteMeme(mine));
    EXPECT_FALSE(shown(mine));
    EXPECT_EQ(actions->toast(), QStringLiteral("🗑️ Deleted"));
    EXPECT_EQ(kit.sounds->played.last(), SoundCue::trash);
}

TEST_F(MemeActionsTest, StaffToolsWordTheServersReasonWhereItGivesOne)
{
    const FeedMeme theirs = meme("t", 0, QStringLiteral("2"));
    runSync(actions->feature(theirs));
    EXPECT_EQ(actions->toast(), QStringLiteral("⭐️ Added to Featured"));
    EXPECT_EQ(shown(theirs), theirs) << "featuring changes nothing shown until the next load";
    // A ServerRefusal's own text becomes the failure; any other error, such as Offline, gets the
    // generic text.
    kit.memes->fail("feature", ServerRefusal(QStringLiteral("Already featured today")));
    runSync(actions->feature(theirs));
    EXPECT_EQ(actions->failure(), QStringLiteral("Already featured today"));
    kit.memes->fail("feature", Offline());
    runSync(actions->feature(theirs));
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't feature it."));

    // markRepost clears the pending repost and marks the meme as a repost in the overlay.
    actions->setPendingRepost(theirs);
    runSync(actions->markRepost(theirs, QStringLiteral("https://orig.test/1")));
    EXPECT_FALSE(actions->pendingRepost());
    EXPECT_TRUE(shown(theirs)->isRepost);
    EXPECT_EQ(actions->toast(), QStringLiteral("Marked as a repost"));
    // An invalidLink error gets its own wording, a server refusal passes its text through, and any
    // other error gets the generic repost failure.
    const struct {
        std::exception_ptr error;
        const char* failure;
    } repostFailures[] = {
        {std::make_exception_ptr(Domain::MemeActionError(Domain::MemeActionError::Kind::invalidLink)),
         "That doesn't look like a link to the original."},
        {std::make_exception_ptr(ServerRefusal(QStringLiteral("Not a repost"))), "Not a repost"},
        {std::make_exception_ptr(Offline()), "Couldn't mark it as a repost."},
    };
    for (const auto& each : repostFailures) {
        // The errors are of different types, so each is stored directly as an exception_ptr rather
        // than through fail.
        kit.memes->failures["markRepost"] = each.error;
        runSync(actions->markRepost(theirs, QStringLiteral("nope")));
        EXPECT_EQ(actions->failure(), QString::fromUtf8(each.failure));
    }
}

TEST_F(MemeActionsTest, OneLikeThisOpensTheEditorWithTheMemesTemplate)
{
    // With no template answer from the feed fake there is no editor start, only the generic
    // failure. Once a library template is answered, the editor start is built from exactly that
    // template.
    runSync(actions->makeOneLikeThis(meme("m")));
    EXPECT_FALSE(actions->editorStart());
    EXPECT_EQ(actions->failure(), QStringLiteral("Something went wrong. Try again later 🙈"));

    const Domain::Template picked{Domain::Template::Source::library(7), QStringLiteral("Doge")};
    kit.feed->templateAnswer = picked;
    runSync(actions->makeOneLikeThis(meme("m")));
    EXPECT_EQ(actions->editorStart(), Domain::CreationStart::fromTemplate(picked));
}

TEST_F(MemeActionsTest, SendingIntoChatsCountsThePeopleReached)
{
    const QList<Domain::Account> two{user("2"), user("3")};
    const QList<Domain::Account> nobody;
    // An empty recipient list returns before any chat-sharing call.
    runSync(actions->send(meme("m"), nobody));
    EXPECT_TRUE(kit.chatSharing->calls.isEmpty());

    actions->setPendingChatShare(meme("m"));
    // With one of the two people reached, the toast carries no count. Once the fake reports 2
    // reached, it names the count.
    runSync(actions->send(meme("m"), two));
    EXPECT_EQ(kit.chatSharing->calls, QStringList{"send m to 2,3"});
    EXPECT_EQ(actions->toast(), QStringLiteral("Sent 💌")) << "one of two sends reached";
    EXPECT_EQ(kit.sounds->played.last(), SoundCue::sent);
    EXPECT_TRUE(actions->pendingChatShare()) << "the view clears it";
    kit.chatSharing->reached = 2;
    runSync(actions->send(meme("m"), two));
    EXPECT_EQ(actions->toast(), QStringLiteral("Sent to 2 people 💌"));
    kit.chatSharing->fail("send", ServerRefusal(QStringLiteral("They blocked you")));
    runSync(actions->send(meme("m"), two));
    EXPECT_EQ(actions->failure(), QStringLiteral("They blocked you"));
    kit.chatSharing->fail("send", Offline());
    runSync(actions->send(meme("m"), two));
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't send it. Try again."));

    EXPECT_TRUE(actions->canSendInChat());
    // Each call asks the picker fake anew, passing the kit's inbox.
    actions->makePeoplePicker();
    actions->makePeoplePicker();
    EXPECT_EQ(kit.pickers->askedWith.size(), 2) << "a new picker for every call";
    EXPECT_EQ(kit.pickers->askedWith.first(), kit.inbox);

    // Without inbox use cases: no picker, no sending, even with chat sharing at hand.
    kit.inbox = nullptr;
    auto withoutInbox = kit.make();
    EXPECT_FALSE(withoutInbox->canSendInChat());
    EXPECT_EQ(withoutInbox->makePeoplePicker(), nullptr);
    EXPECT_EQ(kit.pickers->askedWith.size(), 2);
    // Without chat sharing, send still completes, but chat sending is not offered even with an
    // inbox present.
    kit.chatSharing = nullptr;
    kit.inbox = std::make_shared<IdleInbox>();
    auto withoutSharing = kit.make();
    runSync(withoutSharing->send(meme("m"), two));
    EXPECT_FALSE(withoutSharing->canSendInChat());
}

TEST_F(MemeActionsTest, SavingToPhotosMayAskForAReview)
{
    // A successful save toasts, plays the saved cue and, with the review fake answering yes,
    // raises asksForReview.
    kit.reviews->answer = true;
    runSync(actions->saveToPhotos(meme("m")));
    EXPECT_EQ(actions->toast(), QStringLiteral("Saved to Photos 📸"));
    EXPECT_EQ(kit.sounds->played.last(), SoundCue::saved);
    EXPECT_TRUE(actions->asksForReview());
    kit.saving->fail("save", Offline());
    runSync(actions->saveToPhotos(meme("m")));
    EXPECT_EQ(actions->failure(),
              QStringLiteral("Couldn't save it to Photos. Check Daduzed may add to your photos in Settings."));

    // Without a saving service canSave is false, and saveToPhotos leaves no toast.
    kit.saving = nullptr;
    auto withoutSaving = kit.make();
    EXPECT_FALSE(withoutSaving->canSave());
    runSync(withoutSaving->saveToPhotos(meme("m")));
    EXPECT_FALSE(withoutSaving->toast());
}

TEST_F(MemeActionsTest, BoostsNeedTheShopAPriceAndTheCreatorsPublicMeme)
{
    FeedMeme mine = meme("m", 0, QStringLiteral("1"));
    EXPECT_FALSE(actions->canBoost(mine)) << "no viewer, no price yet";
    // After loading, the viewer is account 1 and a price is known, so only that account's public
    // meme can be boosted.
    runSync(actions->loadViewer());
    EXPECT_TRUE(actions->canBoost(mine));
    EXPECT_FALSE(actions->canBoost(meme("t", 0, QStringLiteral("2"))));
    FeedMeme hidden = mine;
    hidden.isPrivate = true;
    EXPECT_FALSE(actions->canBoost(hidden));

    runSync(actions->boost(mine));
    EXPECT_EQ(actions->toast(), QStringLiteral("Boosted 🚀 It's at the top of New for an hour."));
    EXPECT_EQ(kit.sounds->played.last(), SoundCue::coins);

    // Only two refusal texts get their own wording, matched exactly. A lower-case "already
    // boosted", a refusal without text and the once-a-day error all fall to the generic text.
    const struct {
        Domain::CoinError error;
        const char* failure;
    } refusals[] = {
        {Domain::CoinError::notEnoughCoins(),
         "Not enough Dadarudo for a boost yet. Earn them with achievements, posting every day and laughs."},
        {Domain::CoinError::refused(QStringLiteral("Already boosted")),
         "This one's already boosted. It stays at the top of New for the hour."},
        {Domain::CoinError::refused(QStringLiteral("Boosts are full")),
         "Three memes are boosted right now. Try again in a little while, your coins are safe."},
        {Domain::CoinError::refused(QStringLiteral("already boosted")),
         "That didn't go through. Your coins are safe, try again."},
        {Domain::CoinError::refused(), "That didn't go through. Your coins are safe, try again."},
        {Domain::CoinError::onceADay(), "That didn't go through. Your coins are safe, try again."},
    };
    for (const auto& each : refusals) {
        kit.coins->fail("boost", each.error);
        runSync(actions->boost(mine));
        EXPECT_EQ(actions->failure(), QString::fromUtf8(each.failure));
    }

    // Turning the shop off makes boost skip the coin service entirely.
    kit.shopIsOn = false;
    kit.coins->calls.clear();
    runSync(actions->boost(mine));
    EXPECT_TRUE(kit.coins->calls.isEmpty()) << "the shop is asked afresh, even after a price was known";
}

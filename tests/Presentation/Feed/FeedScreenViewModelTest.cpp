/*
 * Tests the feed screen view model against fake feed, featured and action services, with each
 * asynchronous step driven by hand. A test starts a call, then answers or refuses the newest
 * pending fake request, then runs the returned task to completion with runSync. One fake clock
 * serves the whole fixture, so advancing it is what makes a list stale, fires a paging retry,
 * flushes impressions and ticks the watch for new memes. Expectations read the current tab's list,
 * the featured status, the shared actions' failure message and the calls that the fakes record as
 * strings such as "page popular 0".
 */
#include "Presentation/Feed/FeedScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace FeedFakes;
using namespace std::chrono_literals;
using Domain::FeaturedDigest;
using Domain::FeedMeme;
using Domain::FeedPage;
using Presentation::FeedList;
using Presentation::FeedScreenViewModel;
using Presentation::FeedTab;
using Presentation::LoadKind;
using Presentation::PostedMemes;
using TestKit::runSync;

namespace {

// Members initialise in declaration order, so kit, actions and featured already exist when screen
// is built from them by make().
class FeedScreen : public ::testing::Test {
protected:
    std::unique_ptr<FeedScreenViewModel> make(std::shared_ptr<PostedMemes> withPosts = nullptr)
    {
        // The fake clock goes to both clock parameters, so advance() drives every timed behaviour
        // these tests check. The 5s argument is passed as it stands.
        return std::make_unique<FeedScreenViewModel>(kit.feed, featured, actions, withPosts, 5s, kit.clock,
                                                     kit.clock);
    }

    // Answers the newest page request.
    void answer(const QList<FeedMeme>& memes, bool hasMore = true)
    {
        // pages keeps one pending request per page call, in the order the calls were made. The
        // load must already be started for back() to be its request.
        kit.feed->pages.back().open(FeedPage{memes, hasMore});
    }
    template<typename E>
    void refuse(E error)
    {
        // Accepts any error type, so the same helper covers Offline and
        // Support::CancellationError.
        kit.feed->pages.back().fail(std::move(error));
    }

    // Shows `memes` as the first page of the current tab.
    void loadWith(const QList<FeedMeme>& memes, bool hasMore = true)
    {
        // refresh runs first because its page request only exists once the load has begun. runSync
        // then finishes the task with the answer already in place.
        auto load = screen->refresh();
        answer(memes, hasMore);
        runSync(std::move(load));
    }

    // Shared fakes: the feed service, the memes store and the clock all come from kit, and
    // kit.make() builds the MemeActions that every screen made here shares.
    ActionsKit kit;
    std::shared_ptr<Presentation::MemeActions> actions = kit.make();
    std::shared_ptr<FakeFeatured> featured = std::make_shared<FakeFeatured>();
    std::unique_ptr<FeedScreenViewModel> screen = make();
};

} // namespace

TEST_F(FeedScreen, EachTabLoadsItsFirstPageOnceAndAgainWhenStale)
{
    // onAppear asks for popular page 0 at once and shows loading before any answer arrives.
    auto appear = screen->onAppear();
    EXPECT_EQ(screen->list().state.kind(), LoadKind::loading);
    EXPECT_EQ(kit.feed->calls, QStringList{"page popular 0"});
    // Three memes with hasMore false leave nextPage at 1, the page to ask for next.
    answer(memes("p", 3), false);
    runSync(std::move(appear));
    FeedList loaded = screen->list();
    EXPECT_EQ(ids(loaded.memes()), (QStringList{"p1", "p2", "p3"}));
    EXPECT_EQ(loaded.nextPage, 1);
    EXPECT_FALSE(loaded.hasMore);

    kit.clock->advance(3h);
    runSync(screen->onAppear());
    EXPECT_EQ(kit.feed->calls.size(), 1) << "a tab loaded once is not reloaded on appearing";

    auto picking = screen->select(FeedTab::newest);
    EXPECT_EQ(screen->tab(), FeedTab::newest);
    EXPECT_EQ(screen->list().state.kind(), LoadKind::loading) << "each tab has its own list";
    // An empty page with hasMore left at its default of true gives the empty state while paging
    // stays possible.
    answer({});
    runSync(std::move(picking));
    EXPECT_EQ(screen->list().state.kind(), LoadKind::empty);
    EXPECT_TRUE(screen->list().hasMore) << "as the page says";
    EXPECT_EQ(screen->list().nextPage, 1);

    // Nothing reloads at 120s and a reload starts at 121s, so the staleness cutoff lies between
    // those two times.
    kit.clock->advance(120s);
    runSync(screen->select(FeedTab::newest));
    EXPECT_EQ(kit.feed->calls.size(), 2) << "120 seconds is not stale yet";
    kit.clock->advance(1s);
    auto stale = screen->select(FeedTab::newest);
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("page new 0"));
    answer(memes("n", 1));
    runSync(std::move(stale));
}

TEST_F(FeedScreen, AReloadKeepsShownMemesAndFailsOnlyWhenNothingShowed)
{
    // With nothing shown yet, a refused first load ends in the failed state.
    auto first = screen->refresh();
    refuse(Offline());
    runSync(std::move(first));
    EXPECT_EQ(screen->list().state.kind(), LoadKind::failed);

    loadWith(memes("p", 2));
    // With memes already shown, the reload keeps them visible while it runs and after it is
    // refused.
    auto reload = screen->refresh();
    EXPECT_EQ(screen->list().state.kind(), LoadKind::ready) << "shown memes stay while the tab reloads";
    refuse(Offline());
    runSync(std::move(reload));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"p1", "p2"}));
    EXPECT_FALSE(actions->failure()) << "a failed load shows no message";
}

TEST_F(FeedScreen, TheNextPageIsFetchedNearTheEndAndMergedWithoutRepeats)
{
    loadWith(memes("p", 10));
    // Of 10 rows, p7 still has three rows below it and fetches nothing, while p8 has two and
    // fetches. A meme that is not in the list never fetches.
    runSync(screen->reached(meme("p7")));
    runSync(screen->reached(meme("elsewhere")));
    EXPECT_EQ(kit.feed->calls.size(), 1) << "the 7th of 10 rows and unknown memes fetch nothing";

    auto paging = screen->reached(meme("p8"));
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("page popular 1"));
    EXPECT_TRUE(screen->list().isLoadingMore);
    runSync(screen->reached(meme("p10")));
    EXPECT_EQ(kit.feed->calls.size(), 2) << "one next page at a time";
    // The list grows from 10 to 12 rows with four memes on this page, so two of them repeat rows
    // already shown and are merged away.
    answer(memes("p", 4, 9));
    runSync(std::move(paging));
    EXPECT_EQ(screen->list().memes().size(), 12);
    EXPECT_EQ(screen->list().nextPage, 2);
    EXPECT_TRUE(screen->list().hasMore);
    EXPECT_FALSE(screen->list().isLoadingMore);

    // A page of repeats ends paging even when the server says there is more.
    auto repeats = screen->reached(meme("p12"));
    answer(memes("p", 2, 11), true);
    runSync(std::move(repeats));
    EXPECT_FALSE(screen->list().hasMore);
    EXPECT_EQ(screen->list().memes().size(), 12);

    // With three rows or fewer any row fetches.
    loadWith(memes("q", 3));
    // The reload reset nextPage, so reaching q1, which has two rows below it, asks for page 1
    // again.
    auto short_ = screen->reached(meme("q1"));
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("page popular 1"));
    answer({}, false);
    runSync(std::move(short_));
}

TEST_F(FeedScreen, ANextPageIsTriedSixTimesThenWaitsForARetry)
{
    loadWith(memes("p", 4));
    auto paging = screen->reached(meme("p4"));
    // Each refused attempt is followed by one new request. With the first page counted, that makes
    // attempt + 1 requests. The next request only starts once the clock passes 5s: none exists at
    // 4s.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_EQ(kit.feed->pages.size(), size_t(attempt + 1));
        refuse(Offline());
        // Lets the refusal reach the view model before the clock moves.
        QCoreApplication::processEvents();
        if (attempt < 6) {
            EXPECT_FALSE(screen->list().loadMoreFailed);
            kit.clock->advance(4s);
            EXPECT_EQ(kit.feed->pages.size(), size_t(attempt + 1)) << "waits the whole retry delay";
            kit.clock->advance(1s);
        }
    }
    // After the sixth refusal the paging task finishes with loadMoreFailed set, and reaching the
    // end again starts nothing.
    runSync(std::move(paging));
    EXPECT_TRUE(screen->list().loadMoreFailed);
    EXPECT_FALSE(screen->list().isLoadingMore);
    runSync(screen->reached(meme("p4")));
    EXPECT_EQ(kit.feed->pages.size(), 7u) << "no further page until retried";

    // retryNextPage starts one request at once and clears the failure flag before the answer
    // arrives.
    auto retry = screen->retryNextPage();
    EXPECT_EQ(kit.feed->pages.size(), 8u);
    EXPECT_FALSE(screen->list().loadMoreFailed);
    answer(memes("p", 1, 5));
    runSync(std::move(retry));
    EXPECT_EQ(screen->list().memes().size(), 5);
}

TEST_F(FeedScreen, TheFeaturedTabShowsDropsAndItsStatus)
{
    featured->unseen = 3;
    featured->nextDrop = Support::Date{700003600.0};
    featured->notifies = true;
    // While another tab shows, checkForNew reads the unseen count from the featured service.
    runSync(screen->checkForNew());
    EXPECT_EQ(screen->featured().unseen, 3);

    // Selecting the featured tab zeroes unseen at once and asks for a single drop.
    auto picking = screen->select(FeedTab::featured);
    EXPECT_EQ(screen->featured().unseen, 0);
    ASSERT_EQ(featured->drops.size(), 1u);
    const FeaturedDigest newest{QStringLiteral("d2"), memes("f", 2)};
    featured->drops.back().open(newest);
    runSync(std::move(picking));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"f1", "f2"}));
    EXPECT_EQ(screen->featured().lastDrop, newest);
    EXPECT_EQ(screen->featured().nextDrop, Support::Date{700003600.0});
    EXPECT_EQ(screen->featured().notifies, true);
    EXPECT_TRUE(screen->list().hasMore);

    // Reaching the last meme asks for the drop after the last shown drop's id. The older drop's
    // memes are appended and it becomes lastDrop.
    auto older = screen->reached(meme("f2"));
    EXPECT_EQ(featured->calls.last(), QStringLiteral("dropAfter d2"));
    const FeaturedDigest before{QStringLiteral("d1"), memes("f", 1, 3)};
    featured->drops.back().open(before);
    runSync(std::move(older));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"f1", "f2", "f3"}));
    EXPECT_EQ(screen->featured().lastDrop, before);
    auto end = screen->reached(meme("f3"));
    // A nullopt drop means no older one exists, so paging ends.
    featured->drops.back().open(std::nullopt);
    runSync(std::move(end));
    EXPECT_FALSE(screen->list().hasMore);

    // Picked again with nothing unseen and a fresh load: nothing more happens.
    runSync(screen->select(FeedTab::featured));
    // Three drops means the first load plus two paging requests, so selecting the tab again
    // started none.
    EXPECT_EQ(featured->drops.size(), 3u);

    // A failed drop leaves the status as it was; no drop at all is an empty tab at its end.
    auto failing = screen->refresh();
    featured->drops.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(screen->featured().lastDrop, before);
    auto none = screen->refresh();
    featured->drops.back().open(std::nullopt);
    runSync(std::move(none));
    // An answer of no drop at all gives the empty state, ends paging and clears lastDrop.
    EXPECT_EQ(screen->list().state.kind(), LoadKind::empty);
    EXPECT_FALSE(screen->list().hasMore);
    EXPECT_FALSE(screen->featured().lastDrop);
}

TEST_F(FeedScreen, CheckingForNewCountsNewerMemesAndRefreshesShownCopies)
{
    featured->unseen = 2;
    loadWith(memes("p", 3));
    FeedMeme fresher = meme("p2", 50);
    // The second field of LatestPage is nullopt here and 4 below, and it is what newCount shows on
    // the newest tab.
    kit.feed->latestPage = Domain::LatestPage{{meme("x1"), fresher}, std::nullopt};
    runSync(screen->checkForNew());
    EXPECT_EQ(featured->calls.last(), QStringLiteral("unseenCount"));
    EXPECT_EQ(screen->featured().unseen, 2);
    // The latest request names the tab and the id of the first shown meme.
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("latest popular p1"));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"p1", "p2", "p3"})) << "new memes are never inserted";
    // The fresher copy of p2 with 50 likes replaces the shown one in place.
    EXPECT_EQ(screen->list().memes()[1].counts.likes, 50);
    EXPECT_EQ(screen->list().newCount, 0) << "the popular tab has no newer count";

    auto picking = screen->select(FeedTab::newest);
    answer(memes("n", 3));
    runSync(std::move(picking));
    kit.feed->latestPage = Domain::LatestPage{memes("x", 4), 4};
    runSync(screen->checkForNew());
    EXPECT_EQ(screen->list().newCount, 4);
    auto reload = screen->select(FeedTab::newest);
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("page new 0")) << "new memes wait, so picking reloads";
    answer(memes("x", 4));
    runSync(std::move(reload));
    EXPECT_EQ(screen->list().newCount, 0);

    // These call-count snapshots show that checkForNew sends nothing to either service while the
    // featured tab is current.
    const qsizetype asked = kit.feed->calls.size();
    auto toFeatured = screen->select(FeedTab::featured);
    featured->drops.back().open(std::nullopt);
    runSync(std::move(toFeatured));
    const qsizetype featuredAsked = featured->calls.size();
    runSync(screen->checkForNew());
    EXPECT_EQ(featured->calls.size(), featuredAsked) << "no check while the featured tab shows";
    EXPECT_EQ(kit.feed->calls.size(), asked);
}

TEST_F(FeedScreen, TheDropNotificationSwitchFlipsAtOnceAndBackOnRefusal)
{
    // The gate holds the fake's call open, so the switched value can be read before the refusal
    // lands.
    TestKit::Gate<> server;
    featured->gates["setNotificationsEnabled"] = &server;
    featured->fail("setNotificationsEnabled", Offline());
    auto switching = screen->setFeaturedNotifications(true);
    EXPECT_EQ(screen->featured().notifies, true);
    server.open();
    runSync(std::move(switching));
    // After the refusal, notifies returns to nullopt, the value it had before the switch, and the
    // message goes through the shared actions.
    EXPECT_EQ(screen->featured().notifies, std::nullopt);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change that. Try again."));
}

TEST_F(FeedScreen, FreshOwnPostsShowOnTopOfTheNewTabOnceEvenBeforeItLoads)
{
    auto posts = std::make_shared<PostedMemes>(kit.memes, kit.clock);
    kit.memes->known.insert("mine", meme("mine", 0, QStringLiteral("1")));
    screen = make(posts);
    QSignalSpy changes(screen.get(), &FeedScreenViewModel::listChanged);
    // Announcing the stored post already emits listChanged, before the newest tab has loaded
    // anything.
    runSync(posts->posted(QStringLiteral("mine")));
    EXPECT_GE(changes.count(), 1) << "a stored post refreshes the list";

    auto picking = screen->select(FeedTab::newest);
    EXPECT_EQ(ids(screen->list().memes()), QStringList{"mine"}) << "shown while the tab loads";
    refuse(Offline());
    runSync(std::move(picking));
    EXPECT_EQ(ids(screen->list().memes()), QStringList{"mine"}) << "and when it failed";
    // A pinned post is not part of the server list and asks for no page.
    runSync(screen->reached(meme("mine")));
    EXPECT_EQ(kit.feed->calls.size(), 1);

    // The server page lists "mine" too. It shows once, on top, with the server copy's 9 likes, and
    // the item model shows the same order.
    FeedMeme listed = meme("mine", 9, QStringLiteral("1"));
    loadWith({meme("a"), listed, meme("b")});
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"mine", "a", "b"}));
    EXPECT_EQ(screen->list().memes().first().counts.likes, 9);
    EXPECT_EQ(ids(screen->memesModel()->memes()), (QStringList{"mine", "a", "b"}));
}

TEST_F(FeedScreen, ACancelledFirstLoadPutsBackWhatTheTabShowedBefore)
{
    auto first = screen->onAppear();
    // A cancelled very first load drops the tab's entry from lists() instead of leaving it
    // loading.
    refuse(Support::CancellationError());
    runSync(std::move(first));
    EXPECT_FALSE(screen->lists().contains(FeedTab::popular)) << "no spinner is left behind";
    auto again = screen->onAppear();
    EXPECT_EQ(kit.feed->calls.size(), 2) << "so the tab loads when it next appears";
    refuse(Offline());
    runSync(std::move(again));
    EXPECT_EQ(screen->list().state.kind(), LoadKind::failed);

    // The tab had failed before this refresh, so cancelling the refresh restores that failed
    // state.
    auto cancelled = screen->refresh();
    EXPECT_EQ(screen->list().state.kind(), LoadKind::loading);
    refuse(Support::CancellationError());
    runSync(std::move(cancelled));
    EXPECT_EQ(screen->list().state.kind(), LoadKind::failed);
}

TEST_F(FeedScreen, ALateNextPageCannotOverwriteANewerReload)
{
    loadWith(memes("old", 4));
    auto paging = screen->reached(meme("old4"));
    auto reload = screen->refresh();
    answer(memes("new", 4)); // the reload answers first
    runSync(std::move(reload));
    // pages[1] is the next-page request made before the reload, since pages[0] was the first load.
    // Answering it after the reload checks that its stale page is dropped.
    kit.feed->pages[1].open(FeedPage{memes("old", 2, 5), true});
    runSync(std::move(paging));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"new1", "new2", "new3", "new4"}));
    EXPECT_EQ(screen->list().nextPage, 1);
    EXPECT_FALSE(screen->list().isLoadingMore);

    // A reload that failed keeps the shown list; the dropped page still clears its spinner.
    auto paging2 = screen->reached(meme("new4"));
    auto failing = screen->refresh();
    refuse(Offline());
    runSync(std::move(failing));
    EXPECT_TRUE(screen->list().isLoadingMore);
    kit.feed->pages[kit.feed->pages.size() - 2].open(FeedPage{memes("late", 2), true});
    runSync(std::move(paging2));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"new1", "new2", "new3", "new4"}));
    EXPECT_FALSE(screen->list().isLoadingMore);
    EXPECT_FALSE(screen->list().loadMoreFailed);
}

TEST_F(FeedScreen, AReloadStopsTheRetriesOfTheListItReplaced)
{
    loadWith(memes("p", 4));
    auto paging = screen->reached(meme("p4"));
    // This refusal arms a retry for page 1. The reload must cancel it, so page 1 stays asked once
    // even a minute later.
    refuse(Offline());
    QCoreApplication::processEvents();
    auto reload = screen->refresh();
    answer(memes("r", 2));
    runSync(std::move(reload));
    runSync(std::move(paging));
    kit.clock->advance(1min);
    EXPECT_EQ(kit.feed->calls.filter("page popular 1").size(), 1) << "no retry after the reload";
    EXPECT_FALSE(screen->list().loadMoreFailed);
}

TEST_F(FeedScreen, ScreensSharingTheEditsShowAVoteOrADeletionAtOnce)
{
    // other uses the same kit feed and actions as screen, so a vote or deletion made through
    // actions reaches both screens.
    auto other = make();
    QSignalSpy otherChanges(other.get(), &FeedScreenViewModel::listChanged);
    loadWith(memes("p", 3));
    auto otherLoad = other->refresh();
    answer(memes("p", 3));
    runSync(std::move(otherLoad));
    // QAbstractItemModelTester checks that the model's signals stay consistent while its rows
    // change.
    QAbstractItemModelTester tester(screen->memesModel());
    QSignalSpy rowChanges(screen->memesModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(screen->memesModel(), &QAbstractItemModel::modelReset);

    runSync(actions->vote(Domain::VoteChoice::up, screen->list().memes()[1]));
    for (auto* each : {screen.get(), other.get()}) {
        EXPECT_EQ(each->list().memes()[1].yourVote, Domain::VoteChoice::up);
        EXPECT_EQ(each->list().memes()[1].counts.likes, 1);
    }
    EXPECT_EQ(rowChanges.count(), 1) << "one row changes in place";

    // The deletion removes a row from each screen without a model reset.
    actions->setPendingDelete(screen->list().memes()[0]);
    runSync(actions->deleteMeme(*actions->pendingDelete()));
    EXPECT_EQ(ids(screen->list().memes()), (QStringList{"p2", "p3"}));
    EXPECT_EQ(ids(other->list().memes()), (QStringList{"p2", "p3"}));
    EXPECT_EQ(screen->memesModel()->rowCount(), 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(otherChanges.count(), 2);

    // A fresh page keeps the viewer's vote.
    loadWith(memes("p", 3));
    EXPECT_EQ(screen->list().memes()[0].yourVote, Domain::VoteChoice::up);
}

TEST_F(FeedScreen, ImpressionsFlushesAndTheWatchForNewMemes)
{
    loadWith(memes("p", 2));
    // Two seconds after p1 appears, the feed service has recorded its impression.
    runSync(screen->appeared(meme("p1")));
    kit.clock->advance(2s);
    EXPECT_TRUE(kit.feed->calls.contains("seen p1"));
    screen->disappeared(meme("p1"));

    auto picking = screen->select(FeedTab::featured);
    featured->drops.back().open(FeaturedDigest{QStringLiteral("d"), memes("f", 1)});
    runSync(std::move(picking));
    // On the featured tab the impression goes to the featured service, and none reaches the feed
    // service even 5s later.
    runSync(screen->appeared(meme("f1")));
    EXPECT_TRUE(featured->calls.contains("featured seen f1"));
    kit.clock->advance(5s);
    EXPECT_FALSE(kit.feed->calls.contains("seen f1"));

    // Going inactive flushes the feed service first and then the featured service.
    runSync(screen->appWillResignActive());
    EXPECT_EQ(kit.feed->calls.last(), QStringLiteral("flush feed"));
    EXPECT_EQ(featured->calls.last(), QStringLiteral("flush featured"));

    auto popular = screen->select(FeedTab::popular);
    runSync(std::move(popular));
    Support::CancelSource stop;
    // The watch checks once at start and once per 30s tick. After its token is cancelled, a
    // further minute brings no check.
    auto watching = screen->watchForNew(30s, stop.token());
    EXPECT_EQ(kit.feed->calls.filter("latest").size(), 1) << "the first check runs at once";
    kit.clock->advance(30s);
    kit.clock->advance(30s);
    EXPECT_EQ(kit.feed->calls.filter("latest").size(), 3);
    stop.cancel();
    runSync(std::move(watching));
    kit.clock->advance(1min);
    EXPECT_EQ(kit.feed->calls.filter("latest").size(), 3);
}

/*
 * Tests ProfileListsViewModel, which keeps one FeedList per ProfileList tab for the shown account,
 * loads pages through FakeProfiles and overlays edits made through MemeActions. The fixture sets
 * gatesMemes, so every page request waits in profiles->memePages until the test answers it. A test
 * starts a call such as show, select, sort, refresh or reached, settles its request with answer or
 * fail, then finishes the task with runSync. The `opened` counter names the next request to
 * settle, and tests that answer out of order set it by hand. A QAbstractItemModelTester watches
 * the memes model the whole time and fails fatally on inconsistent row signals.
 */
#include "Presentation/Accounts/ProfileListsViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::FeedMeme;
using Domain::FeedPage;
using Domain::ProfileList;
using Domain::ProfileMemeSort;
using Presentation::FeedList;
using Presentation::LoadKind;
using Presentation::ProfileListsViewModel;
using TestKit::runSync;

namespace {

// Builds a meme carrying only an id, the one field these tests compare.
FeedMeme listMeme(const QString& id)
{
    FeedMeme meme;
    meme.id = id;
    return meme;
}

// Ids run from `from` to from+count-1, so listMemes(8, 4) gives m8..m11, which overlaps m8 and m9
// from a first page of m0..m9.
QList<FeedMeme> listMemes(int from, int count)
{
    QList<FeedMeme> memes;
    for (int i = from; i < from + count; ++i)
        memes.append(listMeme(QStringLiteral("m%1").arg(i)));
    return memes;
}

// Flattens a list to its ids so one expectation checks both content and order.
QStringList listIds(const FeedList& list)
{
    QStringList ids;
    for (const FeedMeme& meme : list.memes())
        ids.append(meme.id);
    return ids;
}

class ProfileLists : public ::testing::Test {
protected:
    ProfileLists()
    {
        // Made in the body because the tester needs `lists` to be built, and `lists` is declared
        // before `tester`.
        tester = std::make_unique<QAbstractItemModelTester>(lists.memesModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Answers the oldest waiting page request.
    void answer(const QList<FeedMeme>& memes, bool hasMore = true)
    {
        // The request must already be waiting; an ASSERT here only leaves the helper, but the test
        // is still marked failed.
        ASSERT_LT(opened, profiles->memePages.size());
        // Post-increment settles requests strictly in the order they were made.
        profiles->memePages[opened++].open(FeedPage{memes, hasMore});
    }
    void fail()
    {
        ASSERT_LT(opened, profiles->memePages.size());
        // Fails the oldest waiting request with Offline(), the same way a dropped connection
        // would.
        profiles->memePages[opened++].fail(Offline());
    }
    // Shows `account` with its selected list answered by `memes`.
    void show(const Domain::Account& who, const QList<FeedMeme>& memes, bool hasMore = true)
    {
        // The task is started before answering so its request already sits in memePages when
        // answer opens it.
        auto showing = lists.show(who);
        answer(memes, hasMore);
        runSync(std::move(showing));
    }

    std::shared_ptr<FakeProfiles> profiles = [] {
        auto fake = std::make_shared<FakeProfiles>();
        // Holds each meme-page request on a gate instead of answering it at once.
        fake->gatesMemes = true;
        return fake;
    }();
    FeedFakes::ActionsKit centre;
    // The same actions object goes to the view model and the test, so edits made through
    // actions->edits() reach the lists.
    std::shared_ptr<Presentation::MemeActions> actions = centre.make();
    ProfileListsViewModel lists{profiles, actions};
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Index into profiles->memePages of the next request that answer or fail will settle.
    std::size_t opened = 0;
    const Domain::Account bob = account("5", "bob");
};

} // namespace

TEST_F(ProfileLists, TabsDefaultsAndTheOverlay)
{
    // Without the flag only three tabs are offered; with it, every list Domain::allProfileLists
    // returns.
    EXPECT_EQ(ProfileListsViewModel::lists(false),
              (QList<ProfileList>{ProfileList::memes, ProfileList::popular, ProfileList::featured}));
    EXPECT_EQ(ProfileListsViewModel::lists(true), Domain::allProfileLists());
    // A tab that was never loaded reads as a default-constructed FeedList.
    EXPECT_EQ(lists.list(ProfileList::voted), FeedList{});

    // A vote made before the list loaded survives the server's copy, which does not have it yet.
    FeedMeme votedBefore = listMeme("m2");
    votedBefore.yourVote = Domain::VoteChoice::down;
    // The edit is recorded before the list exists, so the overlay must be applied when the page
    // arrives.
    actions->edits()->update(votedBefore);
    show(bob, listMemes(0, 3));
    EXPECT_EQ(lists.current().state.kind(), LoadKind::ready);
    // The first page was asked as page 0, as the call strings show, so the next one to ask is 1.
    EXPECT_EQ(lists.current().nextPage, 1);
    EXPECT_EQ(lists.current().memes().at(2).yourVote, Domain::VoteChoice::down);
    // A meme changed elsewhere shows changed; memes deleted elsewhere disappear, and a list left empty is empty.
    QSignalSpy current(&lists, &ProfileListsViewModel::currentChanged);
    FeedMeme voted = listMeme("m1");
    voted.yourVote = Domain::VoteChoice::up;
    actions->edits()->update(voted);
    EXPECT_EQ(lists.current().memes().at(1).yourVote, Domain::VoteChoice::up);
    EXPECT_EQ(lists.memesModel()->memes().at(1).yourVote, Domain::VoteChoice::up);
    // Removing the three memes one by one empties the list, which turns the state from ready to
    // empty.
    for (const QString& id : {"m0", "m1", "m2"})
        actions->edits()->remove(id);
    EXPECT_EQ(lists.current().state.kind(), LoadKind::empty);
    EXPECT_EQ(lists.memesModel()->rowCount(), 0);
    // Four changes: one for the vote on m1 and one for each of the three removals.
    EXPECT_EQ(current.count(), 4);
}

TEST_F(ProfileLists, ShowingTheSameAccountKeepsListsAndAnotherForgetsThem)
{
    show(bob, listMemes(0, 2));
    auto selecting = lists.select(ProfileList::popular);
    answer(listMemes(10, 2));
    runSync(std::move(selecting));

    // Showing the same account again reloads only the selected tab, page 0 of popular, and leaves
    // the memes tab ready.
    show(bob, listMemes(20, 2));
    EXPECT_EQ(profiles->memeCalls.last(), QStringLiteral("memes popular 5 0 new"));
    EXPECT_EQ(lists.list(ProfileList::memes).state.kind(), LoadKind::ready);

    // A different account clears every tab but keeps popular selected.
    show(account("6", "carol"), listMemes(30, 1));
    EXPECT_EQ(lists.list(ProfileList::memes), FeedList{});
    EXPECT_EQ(lists.selected(), ProfileList::popular);
    EXPECT_EQ(listIds(lists.current()), QStringList{"m30"});

    // Going back to a loaded or failed list asks nothing.
    auto memesTab = lists.select(ProfileList::memes);
    // The memes tab was cleared for carol, so selecting it asks again, and this answer fails.
    fail();
    runSync(std::move(memesTab));
    EXPECT_EQ(lists.current().state.kind(), LoadKind::failed);
    const auto calls = profiles->memeCalls.size();
    runSync(lists.select(ProfileList::popular));
    runSync(lists.select(ProfileList::memes));
    // Neither tab asks again: popular is loaded and memes has failed.
    EXPECT_EQ(profiles->memeCalls.size(), calls);
}

TEST_F(ProfileLists, SortingReloadsOnlyTheMemesList)
{
    show(bob, listMemes(0, 2));
    // Sorting by the order already in use, as the call strings ending in "new" show, asks nothing.
    runSync(lists.sort(ProfileMemeSort::new_));
    EXPECT_EQ(profiles->memeCalls.size(), 1);

    auto selecting = lists.select(ProfileList::popular);
    answer(listMemes(10, 2));
    runSync(std::move(selecting));
    // With popular selected, the sort clears the memes tab without asking; the second call is
    // popular's load.
    runSync(lists.sort(ProfileMemeSort::laughs));
    EXPECT_EQ(profiles->memeCalls.size(), 2);
    EXPECT_EQ(lists.list(ProfileList::memes), FeedList{});
    EXPECT_EQ(lists.list(ProfileList::popular).state.kind(), LoadKind::ready);

    auto back = lists.select(ProfileList::memes);
    answer(listMemes(0, 1));
    runSync(std::move(back));
    // Going back loads the memes tab with the new order, again from page 0.
    EXPECT_EQ(profiles->memeCalls.last(), QStringLiteral("memes memes 5 0 laughs"));
}

TEST_F(ProfileLists, TheNextPageLoadsNearTheEndWithoutRepeats)
{
    show(bob, listMemes(0, 10));
    // m3 sits at index 3 of ten, not near enough the end to ask for more.
    runSync(lists.reached(listMeme("m3")));
    EXPECT_EQ(profiles->memeCalls.size(), 1);

    // m4, one further, is near enough; the request stays open, so isLoadingMore is set.
    auto paging = lists.reached(listMeme("m4"));
    EXPECT_TRUE(lists.current().isLoadingMore);
    // Reaching the last meme while a page is loading asks nothing more: only pages 0 and 1 were
    // asked.
    runSync(lists.reached(listMeme("m9")));
    EXPECT_EQ(profiles->memeCalls, (QStringList{"memes memes 5 0 new", "memes memes 5 1 new"}));
    // m8 and m9 are already shown, so only m10 and m11 are added: 10 + 2 = 12.
    answer(listMemes(8, 4));
    runSync(std::move(paging));
    EXPECT_EQ(listIds(lists.current()).size(), 12);
    EXPECT_EQ(lists.current().nextPage, 2);
    EXPECT_FALSE(lists.current().isLoadingMore);

    // An all-repeated page still moves the page on; a failed page keeps everything and may be asked again.
    auto repeated = lists.reached(listMeme("m11"));
    // Both memes are repeats: the count stays 12 but nextPage still moves from 2 to 3.
    answer(listMemes(10, 2));
    runSync(std::move(repeated));
    EXPECT_EQ(listIds(lists.current()).size(), 12);
    EXPECT_EQ(lists.current().nextPage, 3);
    auto failing = lists.reached(listMeme("m11"));
    fail();
    runSync(std::move(failing));
    EXPECT_EQ(lists.current().nextPage, 3);
    EXPECT_FALSE(lists.current().isLoadingMore);
    EXPECT_TRUE(lists.current().hasMore);

    // With few memes any meme brings the next page; without more pages nothing is asked.
    show(account("6", "carol"), listMemes(0, 3), false);
    const auto calls = profiles->memeCalls.size();
    // Even the first meme is near the end of three, but with no more pages nothing is asked.
    runSync(lists.reached(listMeme("m0")));
    EXPECT_EQ(profiles->memeCalls.size(), calls);
}

TEST_F(ProfileLists, AFailedRefreshKeepsShownMemes)
{
    // The very first load fails, so nothing is kept and the state is failed.
    auto first = lists.show(bob);
    fail();
    runSync(std::move(first));
    EXPECT_EQ(lists.current().state.kind(), LoadKind::failed);
    show(bob, listMemes(0, 2));
    // After a successful show, a failed refresh leaves m0 and m1 on screen.
    auto again = lists.refresh();
    fail();
    runSync(std::move(again));
    EXPECT_EQ(listIds(lists.current()), (QStringList{"m0", "m1"}));
}

TEST_F(ProfileLists, AnswersOfReplacedLoadsAreDropped)
{
    // An answer for the old sort order comes after the new one's.
    show(bob, listMemes(0, 1));
    // Request 1 is this refresh and request 2 the sort; request 0 was the show.
    auto oldOrder = lists.refresh();
    auto newOrder = lists.sort(ProfileMemeSort::oldest);
    // The newer request is answered before the older one, straight through memePages.
    profiles->memePages[2].open(FeedPage{listMemes(50, 1), false});
    runSync(std::move(newOrder));
    profiles->memePages[1].open(FeedPage{listMemes(40, 1), false});
    runSync(std::move(oldOrder));
    // Both requests were opened directly, so the counter is moved past them by hand.
    opened = 3;
    EXPECT_EQ(listIds(lists.current()), QStringList{"m50"});

    // An answer for the account shown before arrives after the new account's.
    auto oldAccount = lists.refresh();
    auto newAccount = lists.show(account("6", "carol"));
    profiles->memePages[4].open(FeedPage{listMemes(70, 1), false});
    runSync(std::move(newAccount));
    profiles->memePages[3].open(FeedPage{listMemes(60, 1), false});
    runSync(std::move(oldAccount));
    opened = 5;
    EXPECT_EQ(listIds(lists.current()), QStringList{"m70"});

    // A next page of the list as it was before a reload is not appended to the reloaded list.
    show(account("6", "carol"), listMemes(0, 4));
    // Request 6 asks for the next page of the four memes and request 7 reloads them.
    auto paging = lists.reached(listMeme("m3"));
    auto reloading = lists.refresh();
    answer(listMemes(4, 2)); // the page
    // The page answers first but belongs to the old list: it is dropped and loading-more ends.
    runSync(std::move(paging));
    EXPECT_FALSE(lists.current().isLoadingMore);
    answer(listMemes(100, 2)); // the reload
    runSync(std::move(reloading));
    EXPECT_EQ(listIds(lists.current()), (QStringList{"m100", "m101"}));
    // The reload starts again from page 0, so the next page to ask is 1.
    EXPECT_EQ(lists.current().nextPage, 1);

    // Switching tabs while a list loads: the answer goes to the list it was asked for.
    auto memesLoad = lists.refresh();
    // The memes tab stays selected up to here, so the refresh loads memes and the select loads
    // popular.
    auto popularLoad = lists.select(ProfileList::popular);
    answer(listMemes(200, 1));
    answer(listMemes(300, 1));
    runSync(std::move(memesLoad));
    runSync(std::move(popularLoad));
    // Each answer lands in the tab that asked for it, although popular became current before
    // either answered.
    EXPECT_EQ(listIds(lists.current()), QStringList{"m300"});
    EXPECT_EQ(listIds(lists.list(ProfileList::memes)), QStringList{"m200"});
}

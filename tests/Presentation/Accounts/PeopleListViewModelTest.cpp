/*
 * Tests for PeopleListViewModel over a FakePeople whose list requests each wait on their own gate,
 * so a test can answer, fail or reorder them. The fixture builds each view model with a
 * QAbstractItemModelTester in fatal mode over its people model, and hands it a contacts reader
 * that reads contactEmails and counts reads. The tests cover titles and calls per source, blocked
 * rows, failures that keep a shown list, refused contacts, the viewer lookup, follow applied at
 * once with rollback, unblocking, and dropping stale answers.
 */
#include "Presentation/Accounts/PeopleListViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::Person;
using Presentation::LoadKind;
using Presentation::LoadState;
using Presentation::PeopleListModel;
using Presentation::PeopleListViewModel;
using Presentation::PeopleSource;
using TestKit::runSync;
using Kind = Presentation::PeopleSource::Kind;

namespace {

class PeopleList : public ::testing::Test {
protected:
    std::unique_ptr<PeopleListViewModel> make(PeopleSource source)
    {
        // The lambda captures this, so the fixture must outlive the model. contacts() reads
        // contactEmails at call time, so a test can change the answer between loads.
        auto model = std::make_unique<PeopleListViewModel>(std::move(source), people, actions, [this] {
            return contacts();
        });
        // Replacing tester destroys the one watching the previous model, so only the latest model
        // made is checked. In fatal mode, any inconsistency in the model ends the test.
        tester = std::make_unique<QAbstractItemModelTester>(model->peopleModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }

    Support::Task<std::optional<QStringList>> contacts()
    {
        ++contactReads;
        co_return std::optional<QStringList>(contactEmails);
    }

    // Loads and answers the load's one list request with `answer`.
    void loadWith(PeopleListViewModel& list, const QList<Person>& answer)
    {
        // The load is created first, so its request adds the newest gate; that gate is opened
        // before the load runs, so runSync completes it at once. This assumes the load makes
        // exactly one list request.
        auto load = list.load();
        people->lists.back().open(answer);
        runSync(std::move(load));
    }

    // A state without a value (loading, failed or empty) reads as no rows.
    QList<Person> rows(const PeopleListViewModel& list) const { return list.state().value().value_or(QList<Person>{}); }

    std::shared_ptr<FakePeople> people = std::make_shared<FakePeople>();
    FeedFakes::ActionsKit centre;
    std::shared_ptr<Presentation::MemeActions> actions = centre.make();
    // The default reader answer; reset it to test a refused read, or set an empty list to test no
    // contacts.
    std::optional<QStringList> contactEmails = QStringList{"a@b.co", "c@d.co"};
    int contactReads = 0;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(PeopleList, SourcesHaveTheirTitlesAndAskTheirUseCase)
{
    const Domain::Account owner = account("5", "owner");
    const struct {
        PeopleSource source;
        const char* title;
        bool searchable;
        const char* call;
    } cases[] = {
        {PeopleSource::followers(owner), "Followers", true, "followers 5  @bo "},
        {PeopleSource::following(owner), "Following", true, "following 5  @bo "},
        {PeopleSource::of(Kind::suggestions), "People to follow", false, "suggestions"},
        {PeopleSource::of(Kind::search), "Find people", true, "search  @bo "},
        {PeopleSource::of(Kind::contacts), "Friends from contacts", false, "friends a@b.co,c@d.co"},
    };
    // Each case makes a fresh model but shares one FakePeople, so calls.last() is this case's
    // request. The query " @bo " reaches followers, following and search untrimmed, and is not
    // sent by suggestions or contacts.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        auto list = make(row.source);
        EXPECT_EQ(list->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(list->isSearchable(), row.searchable);
        list->setQuery(" @bo ");
        loadWith(*list, {person("2", true), person("3")});
        EXPECT_EQ(people->calls.last(), QString::fromUtf8(row.call));
        EXPECT_EQ(rows(*list), (QList<Person>{person("2", true), person("3")}));
        EXPECT_EQ(list->peopleModel()->rowCount(), 2);
    }

    // Equal sources hash equally; the same owner under a different kind compares unequal.
    EXPECT_EQ(PeopleSource::followers(owner), PeopleSource::followers(owner));
    EXPECT_EQ(qHash(PeopleSource::followers(owner)), qHash(PeopleSource::followers(owner)));
    EXPECT_NE(PeopleSource::followers(owner), PeopleSource::following(owner));
}

TEST_F(PeopleList, BlockedAccountsAreRowsNotFollowedAndAnEmptyAnswerIsEmpty)
{
    auto list = make(PeopleSource::of(Kind::blocked));
    EXPECT_EQ(list->title(), QStringLiteral("Blocked"));
    Domain::Account followedBefore = account("4", "dee");
    people->blockedAccounts = {account("3", "cy"), followedBefore};
    // Blocked loads through blocked(), not a list gate, so runSync finishes without opening
    // anything. Each row is marked not followed, including an account the viewer followed before.
    runSync(list->load());
    EXPECT_EQ(rows(*list), (QList<Person>{Person{account("3", "cy"), false}, Person{followedBefore, false}}));
    for (const Person& row : rows(*list))
        EXPECT_FALSE(row.follows);

    auto search = make(PeopleSource::of(Kind::search));
    // An unset query is logged as "search " and an empty answer gives the empty state, not ready.
    loadWith(*search, {});
    EXPECT_EQ(people->calls.last(), QStringLiteral("search "));
    EXPECT_EQ(search->state().kind(), LoadKind::empty);
}

TEST_F(PeopleList, AFailedLoadKeepsAShownListAndOtherwiseFails)
{
    auto list = make(PeopleSource::of(Kind::suggestions));
    // With nothing shown yet, a failed load sets the state to failed. After a successful load, a
    // second failure keeps the shown rows.
    auto failing = list->load();
    people->lists.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(list->state().kind(), LoadKind::failed);

    loadWith(*list, {person("2")});
    auto again = list->load();
    people->lists.back().fail(Offline());
    runSync(std::move(again));
    EXPECT_EQ(rows(*list), QList<Person>{person("2")});
}

TEST_F(PeopleList, RefusedContactsLeaveAnEmptyListWithoutAsking)
{
    auto list = make(PeopleSource::of(Kind::contacts));
    // An empty optional from the reader marks contacts as denied and gives the empty state,
    // without any request to the service.
    contactEmails.reset();
    runSync(list->load());
    EXPECT_TRUE(list->contactsDenied());
    EXPECT_EQ(list->state().kind(), LoadKind::empty);
    EXPECT_TRUE(people->calls.isEmpty());

    // A present but empty list is sent as is ("friends "), while contactsDenied stays true from
    // the earlier refusal.
    contactEmails = QStringList{};
    loadWith(*list, {person("2")});
    EXPECT_EQ(people->calls, QStringList{"friends "});
    EXPECT_EQ(list->state().kind(), LoadKind::ready);
    EXPECT_TRUE(list->contactsDenied());
}

TEST_F(PeopleList, TheViewerIsLoadedFirstSoRowsKnowWhoIsMe)
{
    auto list = make(PeopleSource::of(Kind::suggestions));
    EXPECT_FALSE(list->isMe(person("1")));
    loadWith(*list, {person("1"), person("2")});
    // The first load looks up the viewer once; the fake viewer matches person("1"), which the isMe
    // role then reports per row.
    EXPECT_EQ(centre.memes->viewerCalls, 1);
    EXPECT_TRUE(list->isMe(person("1")));
    EXPECT_FALSE(list->isMe(person("2")));
    const auto* model = list->peopleModel();
    EXPECT_TRUE(model->data(model->index(0), PeopleListModel::isMeRole).toBool());
    EXPECT_FALSE(model->data(model->index(1), PeopleListModel::isMeRole).toBool());

    loadWith(*list, {person("1")});
    EXPECT_EQ(centre.memes->viewerCalls, 1) << "a known viewer is not loaded again";
}

TEST_F(PeopleList, FollowingChangesTheRowAtOnceAndUndoesARefusal)
{
    auto list = make(PeopleSource::of(Kind::suggestions));
    loadWith(*list, {person("2"), person("3", true)});
    QSignalSpy rowChanges(list->peopleModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(list->peopleModel(), &QAbstractItemModel::modelReset);

    // The follow is held at a gate so the test can see the row flip before the request finishes.
    TestKit::Gate<> gate;
    people->gates["follow"] = &gate;
    auto follow = list->toggleFollow(person("2"));
    EXPECT_TRUE(rows(*list)[0].follows);
    EXPECT_TRUE(list->peopleModel()->data(list->peopleModel()->index(0), PeopleListModel::followsRole).toBool());
    gate.open();
    runSync(std::move(follow));
    EXPECT_EQ(people->calls.last(), QStringLiteral("follow 2"));
    EXPECT_TRUE(rows(*list)[0].follows);

    // The failed unfollow of person 3 flips the row and then flips it back, and a failure message
    // is shown. Traced: one dataChanged for following 2 and two for the unfollow attempt on 3 make
    // 3 in all, with no model reset.
    people->fail("unfollow", Domain::AccountError(Domain::AccountError::Kind::notYourself));
    runSync(list->toggleFollow(person("3", true)));
    EXPECT_EQ(people->calls.last(), QStringLiteral("unfollow 3"));
    EXPECT_TRUE(rows(*list)[1].follows);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change that. Try again."));
    EXPECT_EQ(rowChanges.count(), 3);
    EXPECT_EQ(resets.count(), 0);

    // Person 9 is not a row, so the request still goes out and the rows stay unchanged.
    runSync(list->toggleFollow(person("9")));
    EXPECT_EQ(people->calls.last(), QStringLiteral("follow 9")) << "a row not shown still sends the request";
    EXPECT_EQ(rows(*list), (QList<Person>{person("2", true), person("3", true)}));
}

TEST_F(PeopleList, ARefusalPutsBackTheFlagTheCallerSaw)
{
    auto list = make(PeopleSource::of(Kind::suggestions));
    loadWith(*list, {person("2")});
    TestKit::Gate<> gate;
    people->gates["follow"] = &gate;
    // The follow is both gated and failed. While it waits, a reload shows person 2 as followed;
    // the refusal then restores false, the flag the caller saw, rather than flipping the reloaded
    // value.
    people->fail("follow", Offline());
    auto follow = list->toggleFollow(person("2"));
    loadWith(*list, {person("2", true), person("4")});
    gate.open();
    runSync(std::move(follow));
    EXPECT_EQ(rows(*list), (QList<Person>{person("2"), person("4")}));
}

TEST_F(PeopleList, UnblockingRemovesEveryRowOfTheAccount)
{
    auto list = make(PeopleSource::of(Kind::blocked));
    Domain::Account nameless = account("5", "x");
    nameless.username.reset();
    // Account 3 appears twice, and one account has no username.
    people->blockedAccounts = {account("3", "cy"), nameless, account("3", "cy")};
    runSync(list->load());
    QSignalSpy removals(list->peopleModel(), &QAbstractItemModel::rowsRemoved);

    // A failed unblock shows a failure message and keeps all three rows.
    people->fail("unblock", Offline());
    runSync(list->unblock(person("3")));
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't unblock them."));
    EXPECT_EQ(rows(*list).size(), 3);
    people->failures.clear();

    // Success removes both rows of account 3, which gives two rowsRemoved signals, and the toast
    // uses the username.
    runSync(list->unblock(Person{account("3", "cy"), false}));
    EXPECT_EQ(rows(*list), (QList<Person>{Person{nameless, false}}));
    EXPECT_EQ(removals.count(), 2);
    EXPECT_EQ(actions->toast(), QStringLiteral("Unblocked cy"));

    // Removing the last row leaves the empty state. For an account without a username, the toast
    // ends after "Unblocked ".
    runSync(list->unblock(Person{nameless, false}));
    EXPECT_EQ(list->state().kind(), LoadKind::empty);
    EXPECT_EQ(actions->toast(), QStringLiteral("Unblocked "));

    // Unblocking on a list never loaded still leaves it in the empty state.
    auto unloaded = make(PeopleSource::of(Kind::blocked));
    runSync(unloaded->unblock(person("3")));
    EXPECT_EQ(unloaded->state().kind(), LoadKind::empty);
}

TEST_F(PeopleList, AnAnswerForAnOlderQueryIsDropped)
{
    auto list = make(PeopleSource::of(Kind::search));
    // Each load gets its own gate: lists[0] answers "bo" and lists[1] answers "bob". The newer
    // answer arrives first, and the older one is then ignored because the query has moved on.
    list->setQuery("bo");
    auto older = list->load();
    list->setQuery("bob");
    auto newer = list->load();
    ASSERT_EQ(people->lists.size(), 2u);

    people->lists[1].open(QList<Person>{person("7")});
    runSync(std::move(newer));
    people->lists[0].open(QList<Person>{person("2"), person("3")});
    runSync(std::move(older));
    EXPECT_EQ(rows(*list), QList<Person>{person("7")});

    // A stale failure does not blank the list either.
    list->setQuery("bobby");
    // This load for "bobby" waits on lists[2], while loadWith's load for "bob" uses lists[3].
    // Failing the stale request afterwards leaves the shown rows in place.
    auto stale = list->load();
    list->setQuery("bob");
    loadWith(*list, {person("7"), person("8")});
    people->lists[2].fail(Offline());
    runSync(std::move(stale));
    EXPECT_EQ(rows(*list), (QList<Person>{person("7"), person("8")}));
}

TEST_F(PeopleList, StartsLoadingWithAnEmptyQuery)
{
    // Before load() is called, a new model shows loading with no rows, and has sent no request and
    // no viewer lookup.
    auto list = make(PeopleSource::of(Kind::search));
    EXPECT_EQ(list->state().kind(), LoadKind::loading);
    EXPECT_EQ(list->query(), QString());
    EXPECT_FALSE(list->contactsDenied());
    EXPECT_EQ(list->peopleModel()->rowCount(), 0);
    EXPECT_TRUE(people->calls.isEmpty());
    EXPECT_EQ(centre.memes->viewerCalls, 0);
}

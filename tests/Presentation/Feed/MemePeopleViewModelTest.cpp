/*
 * Checks the view model that lists the people attached to a meme. It drives the view model through
 * a fake memes service and runs each load to completion with runSync. The first test is
 * table-driven: each row sets the viewer and the feedback the fake answers with, then compares the
 * load kind with the shown accounts, nopes, other count and anonymity flag. The second test walks
 * one list through an empty load, a failed reload, a retry held open by a gate, and a failing
 * reload once data is shown.
 */
#include "Presentation/Feed/MemePeopleViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using namespace FeedFakes;
using Presentation::LoadKind;
using Presentation::MemePeopleViewModel;
using TestKit::runSync;


TEST(MemePeople, LaughsListTheNopesOnlyForTheOwnerOrAGod)
{
    // Each row gives the viewer and the liked accounts the fake answers with, plus what the list
    // should then show.
    const struct {
        const char* name;
        Domain::MemeViewer viewer;
        QList<Domain::Account> liked;
        qint64 others;
        LoadKind kind;
        int nopes;
        bool onlyAnonymous;
    } cases[] = {
        {"ordinary viewer", {QStringLiteral("5"), true, true, false}, {user("2"), user("3")}, 5, LoadKind::ready, 0,
         false},
        {"owner account", {QStringLiteral("1"), false, false, false}, {user("2"), user("3")}, 5, LoadKind::ready, 1,
         false},
        {"god", {QStringLiteral("5"), false, false, true}, {user("2")}, 0, LoadKind::ready, 1, false},
        {"only unlisted laughs", {QStringLiteral("5"), false, false, false}, {}, 3, LoadKind::ready, 0, true},
        {"no laughs, only nopes", {QStringLiteral("1"), false, false, true}, {}, 0, LoadKind::empty, 0, false},
    };
    for (const auto& each : cases) {
        auto memes = std::make_shared<FakeMemes>();
        memes->viewerToAnswer = each.viewer;
        // The nope list the fake answers with always holds user 9, so an expected nopes size of 1
        // means the list was exposed and 0 means it was withheld.
        memes->feedbackAnswer = Domain::MemeFeedback{each.liked, {user("9")}, each.others};
        MemePeopleViewModel people(meme("m"), MemePeopleViewModel::List::laughs, memes);
        runSync(people.load());
        ASSERT_EQ(people.state().kind(), each.kind) << each.name;
        // Only a ready state has a value to read, so the empty row stops here.
        if (each.kind != LoadKind::ready)
            continue;
        const MemePeopleViewModel::People& shown = *people.state().value();
        EXPECT_EQ(shown.accounts, each.liked) << each.name;
        EXPECT_EQ(shown.nopes.size(), each.nopes) << each.name;
        EXPECT_EQ(shown.others, each.others) << each.name;
        // The only-unlisted-laughs row has no liked accounts but 3 others, and it is the one row
        // expected to report onlyAnonymous.
        EXPECT_EQ(shown.onlyAnonymous(), each.onlyAnonymous) << each.name;
    }
}

TEST(MemePeople, AFailedReloadKeepsTheListAndAFailedFirstLoadRetriesThroughLoading)
{
    auto memes = std::make_shared<FakeMemes>();
    MemePeopleViewModel inMeme(meme("m"), MemePeopleViewModel::List::inThisMeme, memes);
    runSync(inMeme.load());
    // With no attachedAnswer set, the fake's default answer leaves the list empty.
    EXPECT_EQ(inMeme.state().kind(), LoadKind::empty);

    memes->fail("attachedAccounts", Offline());
    runSync(inMeme.load());
    // The first load only produced empty, so this failure has no list to keep and the state
    // becomes failed.
    EXPECT_EQ(inMeme.state().kind(), LoadKind::failed);
    TestKit::Gate<> server;
    // The gate holds the attachedAccounts call open so the state can be read mid-load; clearing
    // failures lets the retry reach the gate.
    memes->gates["attachedAccounts"] = &server;
    memes->failures.clear();
    memes->attachedAnswer = {user("4")};
    auto retry = inMeme.load();
    // Retrying from failed shows loading while the call waits on the gate.
    EXPECT_EQ(inMeme.state().kind(), LoadKind::loading);
    server.open();
    runSync(std::move(retry));
    EXPECT_EQ(inMeme.state().value()->accounts, QList<Domain::Account>{user("4")});

    memes->gates.clear();
    memes->fail("attachedAccounts", Offline());
    runSync(inMeme.load());
    // Once a list is shown, a failed reload leaves the state ready instead of failed.
    EXPECT_EQ(inMeme.state().kind(), LoadKind::ready);
}

/*
 * Drives InboxScreenViewModel against a fake inbox service that records each call as a string and
 * can hold any reply open until the test releases it, plus a test clock passed as both time
 * arguments. Each test starts model coroutines, releases held replies in a chosen order, and then
 * checks the shown ids, the recorded calls and the loading flags, so late or out-of-order answers
 * can be pinned down. A QAbstractItemModelTester watches the chats model the whole time, so a
 * wrong row change fails the test even where nothing checks rows.
 */
#include "Presentation/Chat/InboxScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::ChatThread;
using Domain::ChatThreadPage;
using Presentation::InboxScreenViewModel;
using Presentation::LoadKind;
using Presentation::LoadState;
using TestKit::runSync;
using Threads = QList<Domain::ChatThread>;

namespace {

// Splits on spaces and skips empty parts, so "" gives an empty list and "A  B" gives two chats,
// each built by the fakes' thread(id).
Threads inboxChats(const QString& ids)
{
    Threads result;
    for (const QString& id : ids.split(u' ', Qt::SkipEmptyParts))
        result.append(thread(id));
    return result;
}

// Joins ids by one space in list order, so an expected string also checks the order, e.g. "E A C
// D".
QString inboxIds(const Threads& threads)
{
    QStringList ids;
    for (const ChatThread& chat : threads)
        ids.append(chat.id);
    return ids.join(u' ');
}

class InboxLoading : public ::testing::Test {
protected:
    // Defaults for every test: viewer "7" and a first page "A B" with cursor "c1". Tests overwrite
    // these reply values before calling the model when they need other answers.
    InboxLoading()
    {
        inbox->viewerReply.value = person("7", "me");
        inbox->threadsReply.value = ChatThreadPage{inboxChats("A B"), QStringLiteral("c1")};
    }

    // A state that carries no list, such as loading or failed, reads as "", so checks compare
    // plain strings.
    QString shown() const { return inboxIds(model.state().value().value_or(Threads{})); }

    std::shared_ptr<FakeInboxUseCases> inbox = std::make_shared<FakeInboxUseCases>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // Members are initialised in declaration order, so inbox and clock must stay declared above
    // the model that takes them.
    InboxScreenViewModel model{inbox, clock, clock};
    // Declared after the model so it can attach to its chats model; in Fatal mode the first
    // inconsistent model signal stops the test.
    QAbstractItemModelTester rowsTester{model.chatsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(InboxLoading, FirstAppearanceShowsTheCacheThenTheFirstPageInvitationsAndPublicRooms)
{
    inbox->unreadMarksReply.value = {QStringLiteral("B")};
    inbox->cachedThreadsReply.value = inboxChats("OLD");
    inbox->cachedPublicReply.value = inboxChats("P0");
    // Both replies are held so onAppear stops at those awaits, and the test can see the cached
    // lists before any fresh answer.
    inbox->threadsReply.hold = true;
    inbox->publicReply.hold = true;
    inbox->invitesReply.value = inboxChats("I1");

    auto appear = model.onAppear();
    EXPECT_EQ(shown(), "OLD");
    EXPECT_EQ(inboxIds(model.publicThreads().value().value_or(Threads{})), "P0");
    EXPECT_EQ(model.markedUnread(), QSet<QString>{"B"});
    // The invitations and the public rooms are asked for alongside the first page.
    EXPECT_EQ(inbox->calls, (QStringList{"unreadMarks", "cachedThreads", "cachedPublicThreads", "viewer", "invites",
                                         "publicThreads", "threads -"}));

    // Releasing only the first page: invitations were never held, so they are in, but appear
    // cannot end until the public rooms are released below.
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("A B"), QStringLiteral("c1")});
    // The reload ends only once the public rooms are in.
    EXPECT_EQ(inboxIds(model.invites()), "I1");
    inbox->publicReply.last().open(inboxChats("P1 P2"));
    runSync(std::move(appear));
    EXPECT_EQ(shown(), "A B");
    EXPECT_EQ(model.chatsModel()->rowCount(), 2);
    EXPECT_EQ(inboxIds(model.invites()), "I1");
    EXPECT_EQ(inboxIds(model.publicThreads().value().value_or(Threads{})), "P1 P2");
    EXPECT_EQ(model.viewerId(), QStringLiteral("7"));
    EXPECT_TRUE(model.hasOlder());
    // The unread mark of this device survives the fresh list.
    EXPECT_TRUE(model.threads()[1].isMarkedUnread);

    // A shown list is not replaced by the cache again, and the public rooms are not due for five minutes.
    inbox->calls.clear();
    // With nothing held, a second appearance runs to its end; the expected calls lack both cache
    // reads and publicThreads.
    inbox->threadsReply.hold = false;
    inbox->publicReply.hold = false;
    runSync(model.onAppear());
    EXPECT_EQ(inbox->calls, (QStringList{"unreadMarks", "viewer", "invites", "threads -"}));
    // 300 seconds reaches the interval, so the next refresh asks for public rooms once; calls are
    // cleared first so the count covers only that refresh.
    clock->advance(std::chrono::seconds(300));
    inbox->calls.clear();
    runSync(model.refresh());
    EXPECT_EQ(inbox->count("publicThreads"), 1);
}

TEST_F(InboxLoading, ReloadsShareOneRunAndRetryAbandonsTheRunningOne)
{
    inbox->threadsReply.hold = true;
    // Two refreshes while the first page is held: the second joins the first, so only one "threads
    // -" call is recorded.
    auto first = model.refresh();
    auto second = model.refresh();
    EXPECT_EQ(inbox->count("threads -"), 1);
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("A"), std::nullopt});
    // Awaiting the joined caller first shows both finish on the single released reply.
    runSync(std::move(second));
    runSync(std::move(first));
    EXPECT_EQ(shown(), "A");

    // The abandoned reload's page, arriving last, is not applied.
    auto abandoned = model.refresh();
    // Retry starts a new run while the refresh still waits, making three calls in all: gate 1
    // belongs to the abandoned refresh and gate 2 to the retry.
    auto retried = model.retry();
    EXPECT_EQ(inbox->count("threads -"), 3);
    // The retry's page is released before the stale one, so the stale page is the last to arrive.
    inbox->threadsReply.gates[2].open(ChatThreadPage{inboxChats("NEW"), std::nullopt});
    runSync(std::move(retried));
    inbox->threadsReply.gates[1].open(ChatThreadPage{inboxChats("STALE"), std::nullopt});
    runSync(std::move(abandoned));
    EXPECT_EQ(shown(), "NEW");
}

TEST_F(InboxLoading, FailedPagesKeepAShownListAndFailOtherwise)
{
    inbox->threadsReply.failWith(Offline());
    inbox->invitesReply.value = inboxChats("I1");
    runSync(model.refresh());
    // A load that fails reads as a failed state while failure() stays empty.
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
    EXPECT_FALSE(model.failure());

    // Retry shows loading at once, then the list.
    inbox->threadsReply.failure = nullptr;
    inbox->threadsReply.hold = true;
    auto retry = model.retry();
    EXPECT_EQ(model.state().kind(), LoadKind::loading);
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("A"), std::nullopt});
    runSync(std::move(retry));
    EXPECT_EQ(shown(), "A");

    // A failed page and failed invitations keep what is shown; an empty page reads empty.
    inbox->threadsReply.hold = false;
    inbox->threadsReply.failWith(Offline());
    inbox->invitesReply.failWith(Offline());
    runSync(model.refresh());
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(inboxIds(model.invites()), "I1");
    EXPECT_FALSE(model.failure());

    inbox->threadsReply.failure = nullptr;
    inbox->invitesReply.failure = nullptr;
    inbox->invitesReply.value = {};
    // A default page has no chats and no cursor, which the model shows as empty rather than
    // failed.
    inbox->threadsReply.value = ChatThreadPage{};
    runSync(model.refresh());
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    EXPECT_TRUE(model.invites().isEmpty());
    // With nothing shown, a failed page now reads failed instead of keeping a list.
    inbox->threadsReply.failWith(Offline());
    runSync(model.refresh());
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
}

TEST_F(InboxLoading, OlderPagesSkipUpToThreeEmptyPagesAndSurviveARefresh)
{
    runSync(model.refresh());
    EXPECT_EQ(shown(), "A B");

    // Two empty pages with cursors are skipped in one call; the third page holds chats.
    inbox->threadsReply.hold = true;
    // The held reply keeps this older load running, so isLoadingOlder can be seen true.
    auto older = model.loadOlder();
    EXPECT_TRUE(model.isLoadingOlder());
    // A second call while one runs asks nothing.
    runSync(model.loadOlder());
    // Each last() releases the newest held request; the model then asks with the cursor it just
    // got, so three releases answer c1, c2 and c3.
    inbox->threadsReply.last().open(ChatThreadPage{{}, QStringLiteral("c2")});
    inbox->threadsReply.last().open(ChatThreadPage{{}, QStringLiteral("c3")});
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("B C"), QStringLiteral("c4")});
    runSync(std::move(older));
    EXPECT_FALSE(model.isLoadingOlder());
    EXPECT_EQ(inbox->calls.filter("threads c"), (QStringList{"threads c1", "threads c2", "threads c3"}));
    // B was already shown, so only C is appended.
    EXPECT_EQ(shown(), "A B C");

    // Three empty pages end the call; a failed page leaves the cursor for the next call.
    inbox->calls.clear();
    // Three empty pages end the call with cursor c7 kept, so the next call starts from c7.
    older = model.loadOlder();
    for (const char* cursor : {"c5", "c6", "c7"})
        inbox->threadsReply.last().open(ChatThreadPage{{}, QString::fromLatin1(cursor)});
    runSync(std::move(older));
    EXPECT_EQ(inbox->calls, (QStringList{"threads c4", "threads c5", "threads c6"}));
    older = model.loadOlder();
    // The failed page ends the call without moving the cursor, as the c7 ask two steps on shows.
    inbox->threadsReply.last().fail(Offline());
    runSync(std::move(older));
    EXPECT_FALSE(model.isLoadingOlder());
    older = model.loadOlder();
    EXPECT_EQ(inbox->calls.last(), "threads c7");
    // A page with no cursor leaves nothing older to fetch.
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("D"), std::nullopt});
    runSync(std::move(older));
    EXPECT_FALSE(model.hasOlder());

    // The first page fetched again keeps the older chats it does not list.
    inbox->threadsReply.hold = false;
    // Per InboxPages, B came with the first page and is dropped while older C and D stay, and the
    // retained older chats keep the cursor, which was none, not c9.
    inbox->threadsReply.value = ChatThreadPage{inboxChats("E A"), QStringLiteral("c9")};
    runSync(model.refresh());
    EXPECT_EQ(shown(), "E A C D");
    EXPECT_FALSE(model.hasOlder());
    inbox->calls.clear();
    // With no cursor, loadOlder records no call at all.
    runSync(model.loadOlder());
    EXPECT_TRUE(inbox->calls.isEmpty());
}

TEST_F(InboxLoading, AnAccountSwitchClearsTheInboxAndDropsTheOldAccountsLateAnswers)
{
    // State set up here is what the switch must clear: search, filter, section and a left thread.
    inbox->invitesReply.value = inboxChats("I1");
    runSync(model.refresh());
    model.setSearchText(QStringLiteral("bob"));
    model.setFilter(Domain::InboxFilter::groups);
    model.setSection(InboxScreenViewModel::Section::publicChats);
    model.didLeave(QStringLiteral("X"));

    // A's slow reload and older page are under way when B signs in.
    inbox->threadsReply.hold = true;
    inbox->invitesReply.hold = true;
    auto reloadA = model.refresh();
    auto olderA = model.loadOlder();
    inbox->cachedThreadsReply.value = inboxChats("B1");
    inbox->viewerReply.value = person("8", "bee");
    inbox->calls.clear();
    // Viewer "7" is known and "8" differs, so the switch clears at once and shows B's cache before
    // its own reload answers.
    auto switched = model.accountChanged(QStringLiteral("8"));
    EXPECT_EQ(shown(), "B1");
    EXPECT_TRUE(model.invites().isEmpty());
    EXPECT_TRUE(model.leftThreads().isEmpty());
    EXPECT_EQ(model.searchText(), QString());
    EXPECT_EQ(model.filter(), Domain::InboxFilter::all);
    EXPECT_EQ(model.section(), InboxScreenViewModel::Section::publicChats);
    // A's older load is still awaiting, so the flag stays set until it ends below.
    EXPECT_TRUE(model.isLoadingOlder());

    // A's answers arrive after the switch, first page, invitations and older page alike: nothing changes.
    inbox->threadsReply.gates[0].open(ChatThreadPage{inboxChats("A1 A2"), QStringLiteral("a")});
    inbox->invitesReply.gates[0].open(inboxChats("IA"));
    runSync(std::move(reloadA));
    inbox->threadsReply.gates[1].open(ChatThreadPage{inboxChats("A3"), QStringLiteral("a2")});
    runSync(std::move(olderA));
    EXPECT_EQ(shown(), "B1");
    EXPECT_TRUE(model.invites().isEmpty());
    EXPECT_FALSE(model.isLoadingOlder());
    EXPECT_FALSE(model.hasOlder());

    // B's own reload then shows B's inbox.
    inbox->threadsReply.last().open(ChatThreadPage{inboxChats("B1 B2"), std::nullopt});
    inbox->invitesReply.last().open(inboxChats("IB"));
    runSync(std::move(switched));
    EXPECT_EQ(shown(), "B1 B2");
    EXPECT_EQ(inboxIds(model.invites()), "IB");
    EXPECT_EQ(model.viewerId(), QStringLiteral("8"));

    // The same account again clears nothing.
    inbox->threadsReply.hold = false;
    inbox->invitesReply.hold = false;
    inbox->threadsReply.value = ChatThreadPage{inboxChats("B1 B2"), std::nullopt};
    model.setSearchText(QStringLiteral("x"));
    // Viewer is now "8", so the same id keeps the search text set just before.
    runSync(model.accountChanged(QStringLiteral("8")));
    EXPECT_EQ(model.searchText(), QStringLiteral("x"));
}

TEST_F(InboxLoading, BeforeAnyViewerIsKnownAnAccountChangeOnlyReloads)
{
    model.setSearchText(QStringLiteral("x"));
    // No load has run yet, so no viewer is known: nothing is cleared, no cache is read, and the
    // fixture's first page is shown.
    runSync(model.accountChanged(QStringLiteral("9")));
    EXPECT_EQ(model.searchText(), QStringLiteral("x"));
    EXPECT_EQ(inbox->count("cachedThreads"), 0);
    EXPECT_EQ(shown(), "A B");
}

TEST_F(InboxLoading, WatchReloadsEveryIntervalOnTheVirtualClockUntilCancelled)
{
    Support::CancelSource refused;
    // Zero and negative intervals return at once and register no sleeper on the clock;
    // startWatching refuses them too.
    runSync(model.watch(std::chrono::seconds(0), refused.token()));
    runSync(model.watch(std::chrono::seconds(-5), refused.token()));
    EXPECT_FALSE(model.startWatching(std::chrono::seconds(0)));
    EXPECT_EQ(clock->sleeperCount(), 0u);

    Support::CancelSource source;
    // The first reload comes only after one full interval: none at 29 seconds, one at 30, two at
    // 60.
    auto watching = model.watch(std::chrono::seconds(30), source.token());
    EXPECT_EQ(inbox->count("threads -"), 0);
    clock->advance(std::chrono::seconds(29));
    EXPECT_EQ(inbox->count("threads -"), 0);
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(inbox->count("threads -"), 1);
    clock->advance(std::chrono::seconds(30));
    EXPECT_EQ(inbox->count("threads -"), 2);
    // Cancelled during a sleep: it returns without another reload.
    source.cancel();
    runSync(std::move(watching));
    clock->advance(std::chrono::seconds(60));
    EXPECT_EQ(inbox->count("threads -"), 2);
}

/*
 * Tests the chat composer's draft keeper with its typing signal, and the list of people typing.
 * changed() saves the draft once 400 ms pass without another change. When sharing is on and there
 * is a viewer, it also sends typing signals through the fake live updates, at most every 4 s of
 * monotonic time. saveNow() saves at once and drops the pending save. ChatTypists keeps entries in
 * first-seen order, leaves out the viewer and lapsed entries, and waits on the test clock for the
 * next end time.
 */
#include "Presentation/Chat/ChatDraftKeeper.h"
#include "Presentation/Chat/ChatTypingSignal.h"
#include "Presentation/Chat/ChatTypists.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using namespace std::chrono_literals;
using Presentation::ChatDraftKeeper;
using Presentation::ChatTypingSignal;
using Presentation::ChatTypists;

namespace {

class ChatDraftTest : public ::testing::Test {
protected:
    QStringList typingCalls() const { return live->calls; }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<FakeChatUseCases> chats = std::make_shared<FakeChatUseCases>();
    std::shared_ptr<FakeChatLiveUpdates> live = std::make_shared<FakeChatLiveUpdates>();
    std::optional<Domain::Account> viewer = person(QStringLiteral("7"), QStringLiteral("me"));
    // The keeper owns its typing signal for thread T1. Both run on the same test clock, so one
    // advance drives both the save pause and the typing interval.
    ChatDraftKeeper keeper{chats, thread(), std::make_unique<ChatTypingSignal>(live, QStringLiteral("T1"), clock), clock};
};

// A typist with the given id, the name "user" plus that id, and the given end time.
Domain::ChatTypist typist(QString id, Support::Date until)
{
    return Domain::ChatTypist{id, QStringLiteral("user") + id, until};
}

} // namespace

TEST_F(ChatDraftTest, OnlyTheTextAtTheEndOfAPauseIsSaved)
{
    keeper.changed(QStringLiteral("h"), viewer, false);
    clock->advance(100ms);
    keeper.changed(QStringLiteral("he"), viewer, false);
    clock->advance(300ms);
    keeper.changed(QStringLiteral("hey"), viewer, false);
    // The changes come at 0, 100 and 400 ms. The save waits 400 ms after the last one, so nothing
    // is saved at 799 ms and "saveDraft hey" is saved at 800 ms.
    clock->advance(399ms);
    EXPECT_TRUE(chats->calls.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(chats->calls, QStringList{"saveDraft hey"});
    EXPECT_EQ(chats->lastThread->id, QStringLiteral("T1"));

    // Saving now replaces the save waiting for its pause.
    keeper.changed(QStringLiteral("draft"), viewer, false);
    // The empty text is saved right away, and the pending "draft" save is dropped.
    keeper.saveNow(QString(), viewer);
    EXPECT_EQ(chats->calls.last(), QStringLiteral("saveDraft "));
    clock->advance(1s);
    EXPECT_EQ(chats->calls.size(), 2) << "the cancelled save never runs";
}

TEST_F(ChatDraftTest, TheRestoredDraftIsSavedButSignalsNoTyping)
{
    keeper.setRestored(QStringLiteral("saved"));
    // Text equal to the restored draft is still saved, but sends no typing signal.
    keeper.changed(QStringLiteral("saved"), viewer, true);
    EXPECT_TRUE(live->calls.isEmpty());
    EXPECT_EQ(keeper.restored(), QStringLiteral("saved"));
    clock->advance(400ms);
    EXPECT_EQ(chats->calls, QStringList{"saveDraft saved"});

    // Changed text clears the restored marker and signals typing.
    keeper.changed(QStringLiteral("saved!"), viewer, true);
    EXPECT_FALSE(keeper.restored());
    EXPECT_EQ(live->calls, QStringList{"typing true T1 7"});
    clock->advance(400ms);
}

TEST_F(ChatDraftTest, TypingIsSignalledAtMostEveryFourSecondsOnTheMonotonicClock)
{
    // One change each second from 0 to 9 s, with sharing on.
    for (int second = 0; second <= 9; ++second) {
        keeper.changed(QStringLiteral("x").repeated(second + 1), viewer, true);
        clock->advance(1s);
    }
    EXPECT_EQ(live->count(QStringLiteral("typing true T1 7")), 3) << "at 0 s, 4 s and 8 s";

    // Turning the wall clock back neither silences nor repeats the signal early.
    keeper.changed(QStringLiteral("a"), viewer, true);
    keeper.saveNow(QString(), viewer);
    live->calls.clear();
    // After the calls are cleared, "b" sends the one signal seen below. setNow moves only the wall
    // clock back, and 1 s later "bc" stays silent. 3 s more puts the monotonic time 4 s past "b",
    // so "bcd" signals.
    keeper.changed(QStringLiteral("b"), viewer, true);
    clock->setNow(Support::Date{1.0});
    clock->advance(1s);
    keeper.changed(QStringLiteral("bc"), viewer, true);
    EXPECT_EQ(live->calls, QStringList{"typing true T1 7"});
    clock->advance(3s);
    keeper.changed(QStringLiteral("bcd"), viewer, true);
    EXPECT_EQ(live->calls, (QStringList{"typing true T1 7", "typing true T1 7"}));
    clock->advance(400ms);
}

TEST_F(ChatDraftTest, TheEndOfTypingIsSignalledOnceAndOnlyAfterTyping)
{
    keeper.changed(QStringLiteral("a"), viewer, false);
    // With sharing off and no typing outstanding, nothing is sent.
    EXPECT_TRUE(live->calls.isEmpty()) << "with sharing off, nothing while nothing is outstanding";

    keeper.changed(QStringLiteral("ab"), viewer, true);
    keeper.changed(QString(), viewer, true);
    // The first empty text sends the stop. The second has nothing outstanding, so it sends
    // nothing.
    keeper.changed(QString(), viewer, true);
    EXPECT_EQ(live->calls, (QStringList{"typing true T1 7", "typing false T1 7"}));

    keeper.changed(QStringLiteral(" "), viewer, true);
    // A space counts as typing. Turning sharing off while typing is outstanding sends the stop,
    // giving the fourth call.
    keeper.changed(QStringLiteral("  "), viewer, false);
    EXPECT_EQ(live->calls.last(), QStringLiteral("typing false T1 7")) << "whitespace counts as text";
    EXPECT_EQ(live->calls.size(), 4);

    live->calls.clear();
    // Without a viewer, neither the change nor the save sends anything.
    keeper.changed(QStringLiteral("quiet"), std::nullopt, true);
    keeper.saveNow(QStringLiteral("quiet"), std::nullopt);
    EXPECT_TRUE(live->calls.isEmpty()) << "no viewer, no signal";
    clock->advance(400ms);
}

TEST(ChatTypistsTest, EntriesKeepTheirPlacesAndLapseAtTheirEndTimes)
{
    auto clock = std::make_shared<TestKit::TestClock>();
    ChatTypists typists(clock, clock);
    QSignalSpy changes(&typists, &ChatTypists::namesChanged);
    const Support::Date now = clock->now();

    // "me" is left out as the viewer and "old" has already lapsed. The newcomers are ordered by
    // end time, b at +3 s before a at +5 s.
    typists.update({typist("me", now.addingSeconds(9)), typist("a", now.addingSeconds(5)),
                    typist("b", now.addingSeconds(3)), typist("old", now.addingSeconds(-1))},
                   QStringLiteral("me"));
    EXPECT_EQ(typists.names(), (QStringList{"userb", "usera"})) << "newcomers by end time; no viewer, no lapsed";
    EXPECT_EQ(typists.text(), QStringLiteral("userb and usera are typing…"));
    EXPECT_EQ(changes.size(), 1);

    // The same people again: places kept, end times renewed; nobody is notified of equal names.
    typists.update({typist("a", now.addingSeconds(10)), typist("c", now.addingSeconds(4)),
                    typist("b", now.addingSeconds(8))},
                   QStringLiteral("me"));
    EXPECT_EQ(typists.names(), (QStringList{"userb", "usera", "userc"}));
    EXPECT_EQ(changes.size(), 2);

    // c ends at +4 s and b at +8 s, so each advance of 4 s drops one of them.
    clock->advance(4s);
    EXPECT_EQ(typists.names(), (QStringList{"userb", "usera"})) << "c lapsed at its end time";
    clock->advance(4s);
    EXPECT_EQ(typists.names(), QStringList{"usera"});
    EXPECT_EQ(typists.text(), QStringLiteral("usera is typing…"));

    // A list without a person drops them at once.
    typists.update({}, std::nullopt);
    EXPECT_TRUE(typists.names().isEmpty());
    EXPECT_FALSE(typists.text());
    EXPECT_FALSE(typists.isExpiring());
    EXPECT_TRUE(typists.property("text").isNull());
}

TEST(ChatTypistsTest, BannerTexts)
{
    EXPECT_FALSE(ChatTypists::text({}));
    // One name takes "is". Three names are joined with a serial comma.
    EXPECT_EQ(ChatTypists::text({"ann"}), QStringLiteral("ann is typing…"));
    EXPECT_EQ(ChatTypists::text({"ann", "ben", "cy"}), QStringLiteral("ann, ben, and cy are typing…"));
    // With five names the banner no longer lists them.
    EXPECT_EQ(ChatTypists::text({"a", "b", "c", "d", "e"}), QStringLiteral("A few people are typing…"));
}

TEST(ChatTypistsTest, AFarOrBrokenEndTimeIsHandledWithoutOverflow)
{
    auto clock = std::make_shared<TestKit::TestClock>();
    auto typists = std::make_unique<ChatTypists>(clock, clock);
    // An end time 1e300 seconds away is kept, and one that is not a number is dropped.
    typists->update({typist("far", Support::Date{1e300}), typist("nan", Support::Date{std::nan("")})}, std::nullopt);
    EXPECT_EQ(typists->names(), QStringList{"userfar"});
    // The timer cannot sleep all the way to the far end time. It wakes after the 2 h advance and
    // waits again, and the entry stays.
    clock->advance(2h);
    EXPECT_EQ(typists->names(), QStringList{"userfar"}) << "woken early, it waits again";
    // Destroying the list must leave no sleeper on the clock.
    typists.reset();
    EXPECT_EQ(clock->sleeperCount(), 0u) << "the timer ends with its list";
}

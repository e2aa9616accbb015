/*
 * Tests PublicChatsLoad, which runs a fetch of public rooms and keeps the result as a LoadState.
 * It uses the shared test clock to say when a load is due again, and lets a second caller join a
 * fetch already running. The fixture's gated fetch counts its calls and gives each one its own
 * gate. Each test therefore answers or fails fetches in the order it wants, then finishes the
 * returned task with runSync.
 */
#include "Presentation/Chat/PublicChatsLoad.h"

#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Presentation::LoadKind;
using Presentation::LoadState;
using Presentation::PublicChatsLoad;
using TestKit::runSync;
using Threads = QList<Domain::ChatThread>;

namespace {

// A fetch that answers at once with no rooms, given to a caller whose fetch should never run.
Support::Task<Threads> publicLoadNoRooms()
{
    co_return Threads{};
}

class PublicLoad : public ::testing::Test {
protected:
    // A fetch that waits for the test's answer; `fetches` counts calls.
    PublicChatsLoad::Fetch gated()
    {
        // Each call adds a gate and waits on it, so gates.back() is always the latest fetch; a
        // deque keeps references to earlier gates valid as more are added.
        return [this]() -> Support::Task<Threads> {
            ++fetches;
            gates.emplace_back();
            return gates.back().wait();
        };
    }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // The load reads time from the shared test clock, so advancing that clock alone decides isDue.
    PublicChatsLoad load{clock};
    std::deque<TestKit::Gate<Threads>> gates;
    int fetches = 0;
    const Threads rooms = {ChatFakes::thread("R1"), ChatFakes::thread("R2")};
};

} // namespace

TEST_F(PublicLoad, ASuccessIsDueAgainAfterFiveMinutesAFailureAfterOne)
{
    EXPECT_TRUE(load.isDue());
    EXPECT_EQ(load.state().kind(), LoadKind::loading);

    auto first = load.load(gated());
    gates.back().fail(ChatFakes::Offline());
    runSync(std::move(first));
    EXPECT_EQ(load.state().kind(), LoadKind::failed);
    // A failure is due again after 60 seconds: at 59 it is not yet due, at 60 it is.
    clock->advance(std::chrono::seconds(59));
    EXPECT_FALSE(load.isDue());
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(load.isDue());

    // A new load shows loading again, then the rooms in their order.
    auto second = load.load(gated());
    EXPECT_EQ(load.state().kind(), LoadKind::loading);
    gates.back().open(rooms);
    runSync(std::move(second));
    EXPECT_EQ(load.state(), LoadState<Threads>::ready(rooms));
    // A success waits 300 seconds: not due at 299, due at 300.
    clock->advance(std::chrono::seconds(299));
    EXPECT_FALSE(load.isDue());
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(load.isDue());

    // A failed reload keeps the rooms without telling observers; an equal answer tells them nothing either.
    QSignalSpy changes(&load, &PublicChatsLoad::stateChanged);
    // The third load fails and keeps the rooms without a signal; the fourth answers the same
    // rooms, an equal state, so it signals nothing either and the spy counts zero.
    auto third = load.load(gated());
    gates.back().fail(ChatFakes::Offline());
    runSync(std::move(third));
    auto fourth = load.load(gated());
    gates.back().open(rooms);
    runSync(std::move(fourth));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(load.state(), LoadState<Threads>::ready(rooms));

    // Nothing found reads empty.
    auto fifth = load.load(gated());
    gates.back().open(Threads{});
    runSync(std::move(fifth));
    // An answer with no rooms is the empty kind, not ready with an empty list.
    EXPECT_EQ(load.state().kind(), LoadKind::empty);
}

TEST_F(PublicLoad, ASecondCallerJoinsTheRunningLoad)
{
    auto first = load.load(gated());
    bool unused = false;
    // This fetch would set the flag if it ran; joining the running load means it never runs and
    // only one fetch is counted.
    auto second = load.load([&unused]() -> Support::Task<Threads> {
        unused = true;
        return publicLoadNoRooms();
    });
    gates.back().open(rooms);
    runSync(std::move(second));
    runSync(std::move(first));
    EXPECT_FALSE(unused);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(load.state(), LoadState<Threads>::ready(rooms));
}

TEST_F(PublicLoad, AResetDropsTheRunningLoadsLateAnswer)
{
    for (const bool lateSuccess : {true, false}) {
        SCOPED_TRACE(lateSuccess);
        // The fixture's fetch counter and gates carry across both rounds, so the old gate is
        // always the one before last.
        PublicChatsLoad fresh(clock);
        auto old = fresh.load(gated());
        fresh.reset();
        EXPECT_EQ(fresh.state().kind(), LoadKind::loading);
        EXPECT_TRUE(fresh.isDue());
        // A load right after the reset does not wait for the old one.
        auto next = fresh.load(gated());
        // Round one makes fetches 1 and 2; round two makes 3 and 4.
        EXPECT_EQ(fetches, lateSuccess ? 2 : 4);
        if (lateSuccess)
            gates[gates.size() - 2].open(rooms);
        else
            gates[gates.size() - 2].fail(ChatFakes::Offline());
        runSync(std::move(old));
        // Whether the old fetch succeeds or fails, its answer is dropped after the reset and the
        // state stays loading.
        EXPECT_EQ(fresh.state().kind(), LoadKind::loading);
        gates.back().open(Threads{});
        runSync(std::move(next));
        EXPECT_EQ(fresh.state().kind(), LoadKind::empty);
    }
}

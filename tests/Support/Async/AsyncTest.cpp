/*
 * Tests the async layer with test doubles. runSync drives a task to its value or exception on the
 * event loop. Gate answers a suspended await later, when the test chooses. TestClock replaces real
 * sleeping with virtual time that only moves on advance(). The cases cover cancellation tokens,
 * SharedTask, whenAll and spawn, plus a SystemSleeper that really waits.
 */
#include "Support/Async/Spawn.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/WhenAll.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Support;
using namespace std::chrono_literals;
using TestKit::Gate;
using TestKit::runSync;
using TestKit::TestClock;

namespace {

struct Boom : Error {
    Boom() : Error(QStringLiteral("boom")) {}
};

Task<int> immediateValue() { co_return 7; }
Task<int> immediateThrow()
{
    // The unreachable co_return makes this function a coroutine, so the throw happens inside the
    // coroutine body rather than in an ordinary function.
    throw Boom();
    co_return 0;
}
// Opening the gate with 21 makes the task return 42.
Task<int> suspended(Gate<int> gate) { co_return co_await gate.wait() * 2; }

// Records the sleeper's id together with the virtual uptime at which it woke.
Task<void> sleepAndRecord(TestClock* clock, Duration d, std::vector<std::pair<int, Duration>>* log, int id)
{
    co_await clock->sleep(d);
    log->push_back({id, clock->uptime()});
}

} // namespace

TEST(RunSync, ReturnsValuesAndRethrowsForImmediateAndSuspendedTasks)
{
    EXPECT_EQ(runSync(immediateValue()), 7);
    EXPECT_THROW(runSync(immediateThrow()), Boom);

    Gate<int> gate;
    // The gate opens only once runSync turns the event loop, so the task is really suspended
    // before it gets its value.
    QTimer::singleShot(0, [&] { gate.open(21); });
    EXPECT_EQ(runSync(suspended(gate)), 42);

    Gate<int> failing;
    QTimer::singleShot(0, [&] { failing.fail(Boom()); });
    EXPECT_THROW(runSync(suspended(failing)), Boom);
}

// The sleepers start in the order 5s, 60ms, 400ms, yet they must wake by deadline. Each logs its
// own deadline as uptime, not the instant advance() was called.
TEST(TestClock, WakesSleepersInDeadlineOrderAtTheirOwnVirtualInstants)
{
    TestClock clock;
    std::vector<std::pair<int, Duration>> log;
    QElapsedTimer real;
    real.start();
    auto a = sleepAndRecord(&clock, 5s, &log, 3);
    auto b = sleepAndRecord(&clock, 60ms, &log, 1);
    auto c = sleepAndRecord(&clock, 400ms, &log, 2);
    const Date start = clock.now();

    // A 1s advance wakes the 60ms and 400ms sleepers and leaves the 5s one waiting.
    clock.advance(1s);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(1, Duration(60ms)));
    EXPECT_EQ(log[1], std::make_pair(2, Duration(400ms)));

    clock.advance(4s);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], std::make_pair(3, Duration(5s)));
    EXPECT_DOUBLE_EQ(clock.now().secondsSince(start), 5.0);
    // Five virtual seconds must pass in well under one real second.
    EXPECT_LT(real.elapsed(), 1000);
}

TEST(TestClock, CancellingASleeperEndsItAtOnce)
{
    TestClock clock;
    CancelSource source;
    bool cancelled = false;
    auto waiter = [](TestClock* clock, CancelToken token, bool* cancelled) -> Task<void> {
        try {
            co_await clock->sleep(10s, token);
        } catch (const CancellationError&) {
            *cancelled = true;
        }
    }(&clock, source.token(), &cancelled);
    // One sleeper right after the call shows the task ran up to its first suspension at once.
    EXPECT_EQ(clock.sleeperCount(), 1u);
    source.cancel();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock.sleeperCount(), 0u);
    // Sleeping on an already cancelled token fails without waiting.
    EXPECT_THROW(runSync(clock.sleep(1s, source.token())), CancellationError);
}

TEST(SystemSleeper, SleepsAndCancels)
{
    SystemSleeper sleeper;
    QElapsedTimer timer;
    timer.start();
    runSync(sleeper.sleep(20ms));
    // Checks at least 19ms have passed, one millisecond of slack below the 20ms asked for.
    EXPECT_GE(timer.elapsed(), 19);

    CancelSource source;
    QTimer::singleShot(5, [&] { source.cancel(); });
    timer.restart();
    // Cancellation after about 5ms must end a 10s sleep long before it is due.
    EXPECT_THROW(runSync(sleeper.sleep(10s, source.token())), CancellationError);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(CancelSource, LinkedSourceFollowsItsParent)
{
    CancelSource parent;
    CancelSource child(parent.token());
    int calls = 0;
    auto registration = child.token().onCancel([&] { ++calls; });
    // Cancelling the parent cancels the linked child and runs the child's registration.
    parent.cancel();
    EXPECT_TRUE(child.isCancelled());
    child.cancel();
    // Cancelling the child again does not run the registration a second time.
    EXPECT_EQ(calls, 1);
    // Registering on a cancelled token runs at once; a dropped registration never runs.
    child.token().onCancel([&] { ++calls; }).reset();
    EXPECT_EQ(calls, 2);
    CancelSource other;
    { auto dropped = other.token().onCancel([&] { ++calls; }); }
    other.cancel();
    EXPECT_EQ(calls, 2);
}

TEST(SharedTask, DeliversOneResultToEveryAwaiter)
{
    Gate<int> gate;
    int starts = 0;
    auto job = [](Gate<int> gate, int* starts) -> Task<int> {
        ++*starts;
        co_return co_await gate.wait();
    };
    SharedTask<int> shared(job(gate, &starts));
    auto awaitIt = [](SharedTask<int> task) -> Task<int> { co_return co_await task; };
    // Three awaiters share one underlying job; starts stays at 1.
    auto a = awaitIt(shared);
    auto b = awaitIt(shared);
    auto c = awaitIt(shared);
    QTimer::singleShot(0, [&] { gate.open(5); });
    EXPECT_EQ(runSync(std::move(a)), 5);
    EXPECT_EQ(runSync(std::move(b)), 5);
    EXPECT_EQ(runSync(std::move(c)), 5);
    EXPECT_EQ(starts, 1);

    Gate<int> failing;
    SharedTask<int> failed(job(failing, &starts));
    // The failure lands before anyone awaits; both later awaits still get Boom.
    failing.fail(Boom());
    EXPECT_THROW(runSync(awaitIt(failed)), Boom);
    EXPECT_THROW(runSync(awaitIt(failed)), Boom);
}

TEST(WhenAll, KeepsOrderAndCancelsTheSiblingWhenOneFails)
{
    TestClock clock;
    std::vector<ChildJob<int>> jobs;
    jobs.push_back([&](CancelToken t) -> Task<int> { return [](TestClock* c, CancelToken t) -> Task<int> {
        co_await c->sleep(2s, t);
        co_return 1;
    }(&clock, t); });
    jobs.push_back([&](CancelToken t) -> Task<int> { return [](TestClock* c, CancelToken t) -> Task<int> {
        co_await c->sleep(1s, t);
        co_return 2;
    }(&clock, t); });
    // Results follow the order of the jobs, not of completion: the 1s job ends first, yet the
    // result is {1, 2}.
    auto both = whenAll<int>(jobs);
    clock.advance(2s);
    EXPECT_EQ(runSync(std::move(both)), (std::vector<int>{1, 2}));

    bool siblingCancelled = false;
    std::vector<ChildJob<void>> failing;
    // The sibling sleeps an hour; only cancellation through its token can end it within the 1s
    // advance.
    failing.push_back([&](CancelToken t) -> Task<void> { return [](TestClock* c, CancelToken t, bool* flag) -> Task<void> {
        try {
            co_await c->sleep(1h, t);
        } catch (const CancellationError&) {
            *flag = true;
            throw;
        }
    }(&clock, t, &siblingCancelled); });
    failing.push_back([&](CancelToken t) -> Task<void> { return [](TestClock* c, CancelToken t) -> Task<void> {
        co_await c->sleep(1s, t);
        throw Boom();
    }(&clock, t); });
    auto run = whenAll<void>(failing);
    // At 1s the second job throws; whenAll cancels the sleeping sibling through its token.
    clock.advance(1s);
    EXPECT_TRUE(siblingCancelled);
    // The sibling rethrows CancellationError, but whenAll reports the first failure, Boom.
    EXPECT_THROW(runSync(std::move(run)), Boom);
}

TEST(Spawn, RunsDetachedWorkAndKeepsItsCallableAlive)
{
    Gate<int> gate;
    int seen = 0;
    auto owned = std::make_shared<int>(3);
    spawn([owned, gate, &seen]() -> Task<void> {
        return [](std::shared_ptr<int> owned, Gate<int> gate, int* seen) -> Task<void> {
            *seen = *owned + co_await gate.wait();
        }(owned, gate, &seen);
    });
    // The test drops its own reference, so the value 3 read later stays alive only through the
    // copy held by the spawned callable.
    owned.reset();
    gate.open(4);
    // Checked right after open() with no event loop turn: the job resumes inside open(), giving 3
    // + 4 = 7.
    EXPECT_EQ(seen, 7);
    // A failing detached job is reported, not thrown at the caller.
    spawn([]() -> Task<void> { return []() -> Task<void> { co_await immediateThrow(); }(); });
}

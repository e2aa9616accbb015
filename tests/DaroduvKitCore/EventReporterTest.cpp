/*
 * Checks EventReporter's queue policy against a fake upload endpoint and a test clock. The queue
 * holds at most 1000 events and drops the oldest; 50 waiting events upload at once, while fewer
 * wait ten seconds; failed uploads back off; batches refused with a 4xx status are dropped, while
 * other failures stop the flush. Other tests cover how saves and loads of the stored queue
 * interleave with an upload in flight, where sent events are removed by id so that loaded or
 * overflowing events are neither lost nor sent twice. The gates in FakeUpload and SlowLoadStore
 * hold a coroutine open so the test can act in between.
 */
#include "DaroduvKitCore/EventReporter.h"
#include "DaroduvKitCore/EventRules.h"
#include "KitTestSupport.h"
#include "Support/Async/Spawn.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using namespace std::chrono_literals;
using KitTest::event;
using KitTest::ids;
using TestKit::runSync;

namespace {

// The events endpoint: records every batch and answers with the status the test gives (200 by default), after
// the gate opens when one is set.
class FakeUpload {
public:
    // One recorded upload: the user it was sent for and the JSON body, whose "events" array
    // eventIds reads back as ids.
    struct Call {
        QString appUserID;
        QJsonObject body;
        QStringList eventIds() const
        {
            QStringList list;
            for (const QJsonValue& wire : body.value(QStringLiteral("events")).toArray())
                list.append(wire.toObject().value(QStringLiteral("id")).toString());
            return list;
        }
    };

    QList<Call> calls;
    // The monotonic time of each call, when a clock is given.
    QList<Support::Duration> times;
    std::shared_ptr<Support::Clock> clock;
    // For example, {503, 503, 503, 200} fails three calls and answers 200 for the fourth and every
    // later one.
    QList<int> statuses; // one per call; the last repeats
    std::optional<TestKit::Gate<void>> gate;

    Support::Task<void> send(QString appUserID, QJsonObject body)
    {
        // The index is taken before the append, so the first call reads statuses[0].
        const int index = static_cast<int>(calls.size());
        calls.append({appUserID, body});
        if (clock)
            times.append(clock->uptime());
        // With a gate, the call stays recorded but unanswered until the test opens it, which keeps
        // its batch in flight.
        if (gate)
            co_await gate->wait();
        // An empty list means every call succeeds; past the end of the list, the last status
        // repeats.
        const int status = statuses.isEmpty() ? 200 : statuses.value(index, statuses.last());
        if (status >= 400)
            throw DaroduvError::server(status, QStringLiteral("http_%1").arg(status), QString());
    }
};

// Classifies failures for the reporter. Only server errors with a status from 400 to 499 count as
// permanent, so a 503 or any other exception keeps the batch for a retry.
bool refusedForGood(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DaroduvError& failure) {
        return failure.kind() == DaroduvError::Kind::server && failure.status() >= 400 && failure.status() < 500;
    } catch (...) {
        return false;
    }
}

// A store whose first load waits for the test.
class SlowLoadStore : public EventStore {
public:
    using EventStore::EventStore;
    TestKit::Gate<void> gate;
    // The file is only read after the test opens the gate, so saves issued meanwhile can be
    // checked against the untouched file.
    Support::Task<QList<DaroduvEvent>> load() override
    {
        co_await gate.wait();
        co_return co_await EventStore::load();
    }
};

class EventReporterTest : public ::testing::Test {
protected:
    std::shared_ptr<EventReporter> makeReporter(std::shared_ptr<EventStore> store)
    {
        // The callback captures its own copy of the shared pointer rather than the fixture, which
        // keeps the fake endpoint alive as long as the callback is held.
        auto upload = this->upload;
        return std::make_shared<EventReporter>(
            std::move(store),
            [upload](QString user, QJsonObject body) { return upload->send(std::move(user), std::move(body)); },
            refusedForGood, clock, clock);
    }

    TestKit::TemporaryFolder folder;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<FakeUpload> upload = std::make_shared<FakeUpload>();
    // A store built with no folder, for tests that need no file on disk.
    std::shared_ptr<EventStore> noFile = std::make_shared<EventStore>(QStringLiteral("k"), std::nullopt);
};

} // namespace

TEST_F(EventReporterTest, OverflowDropsTheOldestAndCountsThem)
{
    KitTest::CapturedLog log;
    upload->gate.emplace(); // the upload never answers, so everything stays queued
    auto reporter = makeReporter(noFile);
    // Puts 1001 events into a queue capped at 1000: "0" is dropped, leaving "1" to "1000" and a
    // dropped count of 1.
    for (int i = 0; i <= 1000; ++i)
        reporter->enqueue(event(QString::number(i)));
    EXPECT_EQ(reporter->queue().size(), 1000);
    EXPECT_EQ(reporter->queue().first().id, "1");
    EXPECT_EQ(reporter->queue().last().id, "1000");
    EXPECT_EQ(reporter->droppedSinceLastReport(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("analytics: queue full, dropped 1 of the oldest event(s)")));
    // Taking the count reports it and resets it to zero.
    EXPECT_EQ(reporter->takeDroppedSinceLastReport(), 1);
    EXPECT_EQ(reporter->droppedSinceLastReport(), 0);
}

TEST_F(EventReporterTest, FiftyWaitingEventsUploadAtOnceFewerWaitTenSeconds)
{
    auto reporter = makeReporter(noFile);
    // 49 events stay below the batch size, so nothing is sent until the fiftieth arrives.
    for (int i = 0; i < 49; ++i)
        reporter->enqueue(event(QString::number(i)));
    TestKit::drainEvents();
    EXPECT_TRUE(upload->calls.isEmpty());
    reporter->enqueue(event(QStringLiteral("49")));
    TestKit::drainEvents();
    ASSERT_EQ(upload->calls.size(), 1);
    EXPECT_EQ(upload->calls[0].eventIds().size(), 50);
    EXPECT_TRUE(reporter->queue().isEmpty());

    reporter->enqueue(event(QStringLiteral("late")));
    // A single event waits for the ten-second timer: nothing is sent at 9.9 s, and the upload
    // happens at exactly 10 s.
    clock->advance(9900ms);
    EXPECT_EQ(upload->calls.size(), 1);
    clock->advance(100ms);
    EXPECT_EQ(upload->calls.size(), 2);
}

TEST_F(EventReporterTest, FailedUploadsBackOffAndASuccessResetsTheWait)
{
    upload->statuses = {503, 503, 503, 200};
    upload->clock = clock;
    auto reporter = makeReporter(noFile);
    reporter->enqueue(event(QStringLiteral("a")));
    // The first upload fires on the ten-second timer and fails with 503, so attempt becomes 1.
    clock->advance(10s);
    ASSERT_EQ(upload->calls.size(), 1);
    EXPECT_EQ(reporter->attempt(), 1);
    clock->advance(60s);
    ASSERT_EQ(upload->times.size(), 4);
    // Each retry waits at least 1 s, 5 s and 30 s after the previous failure, and at most a
    // quarter more. At the upper bounds, the fourth call lands 45 s after the first, within the 60
    // s advanced.
    const std::chrono::milliseconds waits[] = {1000ms, 5000ms, 30000ms};
    for (int i = 0; i < 3; ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(upload->times[i + 1] - upload->times[i]);
        EXPECT_GE(gap, waits[i]) << "after failure " << i + 1;
        EXPECT_LE(gap, waits[i] * 5 / 4) << "after failure " << i + 1;
    }
    EXPECT_TRUE(reporter->queue().isEmpty());
    // The success resets attempt to 0, so the next event waits the normal ten seconds instead of a
    // backoff.
    EXPECT_EQ(reporter->attempt(), 0);
    reporter->enqueue(event(QStringLiteral("b")));
    clock->advance(9900ms);
    EXPECT_EQ(upload->calls.size(), 4);
    clock->advance(100ms);
    EXPECT_EQ(upload->calls.size(), 5);
}

TEST_F(EventReporterTest, RefusedBatchesAreDroppedOthersStopTheFlush)
{
    KitTest::CapturedLog log;
    // This store has a folder, so the waiting events are written to and read from a real file.
    auto store = std::make_shared<EventStore>(QStringLiteral("k"), folder.path());
    QList<DaroduvEvent> waiting;
    for (int i = 0; i < 120; ++i)
        waiting.append(event(QStringLiteral("a%1").arg(i), QStringLiteral("A")));
    for (int i = 0; i < 10; ++i)
        waiting.append(event(QStringLiteral("b%1").arg(i), QStringLiteral("B")));
    EventStore::saveNow(*store->file(), waiting);
    auto reporter = makeReporter(store);
    runSync(reporter->load());

    // Batches go out per user in queue order, at most 50 each: A gives 50, 50 and 20, then B gives
    // 10. The first A batch is refused with 422 and dropped, the second is sent, and the third
    // gets 503.
    upload->statuses = {422, 200, 503};
    runSync(reporter->flush(FlushReason::manual));
    ASSERT_EQ(upload->calls.size(), 3);
    EXPECT_EQ(upload->calls[0].appUserID, "A");
    EXPECT_EQ(upload->calls[0].eventIds().size(), 50);
    EXPECT_EQ(upload->calls[2].eventIds().size(), 20);
    // Only the refused batch counts as dropped; the sent 50 are simply removed.
    EXPECT_EQ(reporter->droppedSinceLastReport(), 50);
    EXPECT_TRUE(log.contains(QStringLiteral("analytics: 50 event(s) refused and dropped: Server error 422")));
    // 503 on the third batch keeps it and B's batch, untried.
    EXPECT_EQ(reporter->queue().size(), 30);
    EXPECT_EQ(reporter->queue().first().id, "a100");
    EXPECT_EQ(reporter->attempt(), 1);

    upload->statuses = {200};
    upload->calls.clear();
    // Retrying sends A's remaining 20 first, then B's 10 as the second call. Once the queue is
    // empty, the file is deleted.
    runSync(reporter->flush(FlushReason::background));
    ASSERT_EQ(upload->calls.size(), 2);
    EXPECT_EQ(upload->calls[1].appUserID, "B");
    EXPECT_TRUE(reporter->queue().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("analytics: sent 10 event(s) (backgrounding)")));
    EXPECT_FALSE(QFile::exists(*store->file()));
}

TEST_F(EventReporterTest, AFlushDuringAnUploadOnlySavesAndAnEmptyFlushDeletesTheFile)
{
    auto store = std::make_shared<EventStore>(QStringLiteral("k"), folder.path());
    auto reporter = makeReporter(store);
    upload->gate.emplace();
    reporter->enqueue(event(QStringLiteral("a")));
    bool firstDone = false;
    // The first flush is spawned so it can stay suspended inside the gated upload while the test
    // runs a second one.
    Support::spawn([](std::shared_ptr<EventReporter> r, bool* done) -> Support::Task<void> {
        co_await r->flush(FlushReason::manual);
        *done = true;
    }(reporter, &firstDone));
    TestKit::drainEvents();
    ASSERT_EQ(upload->calls.size(), 1);
    // With an upload in flight, a second flush does not upload again; it only writes the queue,
    // still holding "a", to the file.
    runSync(reporter->flush(FlushReason::manual)); // only saves
    EXPECT_EQ(upload->calls.size(), 1);
    EXPECT_EQ(ids(EventStore::loadNow(*store->file())), QStringList{"a"});
    upload->gate->open();
    TestKit::drainEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstDone; }));
    // When the gated upload succeeds, the queue is empty and the flush removes the file.
    EXPECT_FALSE(QFile::exists(*store->file()));
}

// The uploaded events are removed by their ids: the stored queue that arrives at the head during the upload
// stays, and is neither dropped nor sent twice.
TEST_F(EventReporterTest, EventsLoadedDuringAnUploadAreNotMistakenForTheSentOnes)
{
    auto store = std::make_shared<EventStore>(QStringLiteral("k"), folder.path());
    EventStore::saveNow(*store->file(), {event(QStringLiteral("s1")), event(QStringLiteral("s2"))});
    auto reporter = makeReporter(store);
    upload->gate.emplace();
    for (const char* id : {"e1", "e2", "e3"})
        reporter->enqueue(event(QString::fromLatin1(id)));
    Support::spawn(reporter->flush(FlushReason::manual));
    TestKit::drainEvents();
    ASSERT_EQ(upload->calls.size(), 1);
    // Loading while e1 to e3 are in flight puts the stored s1 and s2 ahead of them.
    runSync(reporter->load());
    EXPECT_EQ(ids(reporter->queue()), (QStringList{"s1", "s2", "e1", "e2", "e3"}));
    upload->gate->open();
    TestKit::drainEvents();
    // Removing the sent events by id leaves exactly the loaded ones. Removing the first three by
    // position would have dropped s1, s2 and e1 and kept e2 and e3.
    EXPECT_EQ(ids(reporter->queue()), (QStringList{"s1", "s2"}));
    runSync(reporter->persistNow());
    EXPECT_EQ(ids(EventStore::loadNow(*store->file())), (QStringList{"s1", "s2"}));
}

// Overflow during an upload removes the oldest events, some of them in flight; the upload's success must not
// then remove as many newer, unsent events.
TEST_F(EventReporterTest, OverflowDuringAnUploadLosesNoUnsentEvent)
{
    auto reporter = makeReporter(noFile);
    upload->gate.emplace();
    for (int i = 0; i < 50; ++i)
        reporter->enqueue(event(QString::number(i)));
    TestKit::drainEvents();
    ASSERT_EQ(upload->calls.size(), 1);
    // Events 0 to 49 are in flight; adding 50 to 1000 makes 1001, so the in-flight "0" is dropped.
    for (int i = 50; i <= 1000; ++i)
        reporter->enqueue(event(QString::number(i)));
    EXPECT_EQ(reporter->queue().first().id, "1");
    upload->gate->open();
    TestKit::drainEvents();
    // The success removes only the 49 in-flight events still queued, leaving 50 to 1000. Removing
    // 50 by count would also have lost the unsent "50".
    ASSERT_EQ(reporter->queue().size(), 951);
    EXPECT_EQ(reporter->queue().first().id, "50");
}

// A save never replaces the last run's events before they have been read, even when nothing asked for the
// load (a kit started on demand).
TEST_F(EventReporterTest, SavesWaitForTheStoredQueue)
{
    auto store = std::make_shared<SlowLoadStore>(QStringLiteral("k"), folder.path());
    EventStore::saveNow(*store->file(), {event(QStringLiteral("s1")), event(QStringLiteral("s2"))});
    auto reporter = makeReporter(store);
    reporter->enqueue(event(QStringLiteral("new")));
    // The save scheduled by the enqueue comes due, but the stored queue has not been read yet, so
    // the file still holds only s1 and s2.
    clock->advance(2s); // the delayed save
    EXPECT_EQ(ids(EventStore::loadNow(*store->file())), (QStringList{"s1", "s2"}));
    store->gate.open();
    TestKit::drainEvents();
    runSync(reporter->persistNow());
    // Once the load finishes, the stored events come first and the new one follows them.
    EXPECT_EQ(ids(EventStore::loadNow(*store->file())), (QStringList{"s1", "s2", "new"}));
}

TEST_F(EventReporterTest, LoadMergesOnceAndKeepsTheNewestThousand)
{
    KitTest::CapturedLog log;
    auto store = std::make_shared<EventStore>(QStringLiteral("k"), folder.path());
    QList<DaroduvEvent> stored;
    for (int i = 0; i < 900; ++i)
        stored.append(event(QStringLiteral("s%1").arg(i)));
    EventStore::saveNow(*store->file(), stored);
    // The gate keeps the 200 waiting events from being uploaded during the test.
    upload->gate.emplace();
    auto reporter = makeReporter(store);
    for (int i = 0; i < 200; ++i)
        reporter->enqueue(event(QStringLiteral("n%1").arg(i)));
    const qint64 droppedBefore = reporter->droppedSinceLastReport();
    // 900 stored plus 200 new makes 1100; keeping 1000 drops s0 to s99 from the front, which the
    // dropped count shows as 100.
    runSync(reporter->load());
    EXPECT_EQ(reporter->queue().size(), 1000);
    EXPECT_EQ(reporter->queue().first().id, "s100");
    EXPECT_EQ(reporter->droppedSinceLastReport() - droppedBefore, 100);
    EXPECT_TRUE(log.contains(QStringLiteral("analytics: 1000 event(s) waiting from a previous run")));
    // A second load merges nothing, so the size stays 1000.
    runSync(reporter->load());
    EXPECT_EQ(reporter->queue().size(), 1000);
    runSync(reporter->persistNow());
}

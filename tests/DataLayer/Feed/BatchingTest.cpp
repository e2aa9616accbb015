/*
 * Drives the vote and impression batchers with a TestClock, so time moves only when a test calls
 * advance. A RecordingSend stands in for the network and can hold a batch open until the test
 * opens or fails it. Votes wait for a pause of delay after the last vote, keep the latest vote per
 * meme and mirror pending votes into a cache file that survives a restart; a failed batch is
 * retried after the retry interval. Impressions go out at a fixed interval from the first record,
 * when the batch is full or on demand, and are never retried. The last test keeps reported meme
 * ids in settings suites.
 */
#include "DataLayer/Feed/ImpressionBatcher.h"
#include "DataLayer/Feed/ReportedMemes.h"
#include "DataLayer/Feed/VoteBatcher.h"

#include "DataLayer/Api/APIError.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <deque>

using DataLayer::ImpressionBatcher;
using DataLayer::VoteBatcher;
using DataLayer::VoteCache;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

using Votes = VoteBatcher::Votes;

// A send operation that records each batch and answers when the test says: at once by default, or through a
// gate the test holds.
template<typename Batch>
struct RecordingSend {
    // Every batch in the order it was sent, recorded before any gate is awaited.
    QList<Batch> batches;
    // Gates are used first in, first out: each held gate belongs to the next send to start.
    std::deque<std::shared_ptr<TestKit::Gate<>>> gates;

    std::shared_ptr<TestKit::Gate<>> holdNext()
    {
        auto gate = std::make_shared<TestKit::Gate<>>();
        gates.push_back(gate);
        return gate;
    }

    // The returned function captures this, so the RecordingSend must outlive any batcher that
    // calls it. The fixtures declare it as a member, and the batchers are locals of the tests.
    std::function<Support::Task<void>(Batch)> operation()
    {
        return [this](Batch batch) { return send(this, std::move(batch)); };
    }

    // This is a static function with parameters, not a capturing coroutine lambda, because
    // coroutine parameters are copied into the coroutine frame, while lambda captures live in the
    // lambda object, which can be gone before the coroutine resumes.
    static Support::Task<void> send(RecordingSend* self, Batch batch)
    {
        self->batches.append(batch);
        // With no gate held, the send completes at once, as a success.
        if (self->gates.empty())
            co_return;
        std::shared_ptr<TestKit::Gate<>> gate = self->gates.front();
        self->gates.pop_front();
        co_await gate->wait();
    }
};

class VoteBatcherTest : public ::testing::Test {
protected:
    static constexpr auto delay = 2s;
    static constexpr auto retry = 30s;

    std::shared_ptr<VoteBatcher> make(std::optional<VoteCache> withCache = std::nullopt)
    {
        return VoteBatcher::make(delay, retry, std::move(withCache), send.operation(), clock);
    }

    Votes fileVotes() const { return cache.read(); }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    RecordingSend<Votes> send;
    TestKit::TemporaryFolder folder;
    // The file sits in a subfolder that does not exist yet, so the cache has to create the folder
    // when it writes.
    VoteCache cache{folder.filePath("state/votes.json")};
};

} // namespace

TEST_F(VoteBatcherTest, VotesWithinThePauseGoOutTogetherWithTheLatestVotePerMeme)
{
    auto votes = make(cache);
    votes->add(true, "a");
    clock->advance(1s);
    // Votes come at 0s, 1s and 1s. After another 1.5s it is 2.5s, only 1.5s past the last vote, so
    // nothing is sent; 500ms later the full 2s pause is reached.
    votes->add(true, "b");
    votes->add(false, "a");
    clock->advance(1500ms); // each vote restarted the wait
    EXPECT_TRUE(send.batches.isEmpty());
    EXPECT_EQ(fileVotes(), (Votes{{"a", false}, {"b", true}}));

    clock->advance(500ms);
    EXPECT_EQ(send.batches, (QList<Votes>{{{"a", false}, {"b", true}}}));
    EXPECT_TRUE(votes->pending().isEmpty());
    EXPECT_FALSE(QFile::exists(cache.file())) << "an empty map removes the file";

    // A vote withdrawn before the flush sends nothing, and the timer finds nothing to send.
    votes->add(true, "c");
    // Removing the only pending vote, and a meme never voted on, leaves nothing for the timer to
    // send.
    votes->remove("c");
    votes->remove("unknown");
    clock->advance(delay);
    EXPECT_EQ(send.batches.size(), 1);
    EXPECT_FALSE(QFile::exists(cache.file()));
}

TEST_F(VoteBatcherTest, AFailedBatchIsRetriedAfterTheRetryInterval)
{
    auto votes = make(cache);
    auto failing = send.holdNext();
    votes->add(true, "a");
    clock->advance(delay);
    ASSERT_EQ(send.batches.size(), 1);
    EXPECT_EQ(fileVotes(), (Votes{{"a", true}})) << "the file keeps the batch while it is out";
    // After the failure the batch is pending again and a retry wait is armed: nothing at 29s, the
    // second send at 30s.
    failing->fail(DataLayer::APIError::transport(-1009));

    EXPECT_EQ(votes->pending(), (Votes{{"a", true}}));
    EXPECT_TRUE(votes->isTimerArmed());
    clock->advance(retry - 1s);
    EXPECT_EQ(send.batches.size(), 1);
    clock->advance(1s);
    EXPECT_EQ(send.batches, (QList<Votes>{{{"a", true}}, {{"a", true}}}));
    EXPECT_FALSE(QFile::exists(cache.file()));
}

TEST_F(VoteBatcherTest, AFailedBatchMergesWithNewerVotesAndTheNewerVoteWins)
{
    auto votes = make(cache);
    auto failing = send.holdNext();
    votes->add(true, "a");
    votes->add(true, "b");
    clock->advance(delay);
    ASSERT_EQ(send.batches.size(), 1);

    votes->add(false, "a"); // during the send
    failing->fail(DataLayer::APIError::http(500));
    // The vote given during the send overrides the failed batch's value for a, and b is kept from
    // the failed batch.
    EXPECT_EQ(votes->pending(), (Votes{{"a", false}, {"b", true}}));
    EXPECT_EQ(fileVotes(), (Votes{{"a", false}, {"b", true}}));

    // The newer vote armed its own wait: everything goes out `delay` after it, not after the retry interval.
    clock->advance(delay);
    EXPECT_EQ(send.batches.last(), (Votes{{"a", false}, {"b", true}}));
    EXPECT_TRUE(votes->pending().isEmpty());
}

TEST_F(VoteBatcherTest, VotesGivenDuringASuccessfulSendStayPending)
{
    auto votes = make(cache);
    auto sending = send.holdNext();
    votes->add(true, "a");
    clock->advance(delay);
    votes->add(false, "b");
    sending->open();
    // Only the votes in the sent batch are cleared, so b, added while it was out, stays pending
    // and in the file.
    EXPECT_EQ(votes->pending(), (Votes{{"b", false}}));
    EXPECT_EQ(fileVotes(), (Votes{{"b", false}}));
    clock->advance(delay);
    EXPECT_EQ(send.batches.last(), (Votes{{"b", false}}));
}

TEST_F(VoteBatcherTest, PendingVotesSurviveARestartThroughTheCacheFile)
{
    {
        auto votes = make(cache);
        votes->add(true, "a");
        votes->add(false, "b");
    } // gone before its wait ended, as when the process ends
    // The destroyed batcher left no sleeper on the clock, so its wait cannot fire later and
    // nothing was sent.
    EXPECT_EQ(clock->sleeperCount(), 0u);
    EXPECT_TRUE(send.batches.isEmpty());

    auto restarted = make(cache);
    // A new batcher loads the file when it is made, but it sends only once resumePending arms a
    // wait. advance(0s) firing it shows that the wait is zero.
    EXPECT_EQ(restarted->pending(), (Votes{{"a", true}, {"b", false}}));
    restarted->resumePending();
    EXPECT_TRUE(restarted->isTimerArmed());
    restarted->resumePending(); // an armed wait is left alone
    clock->advance(0s);
    EXPECT_EQ(send.batches, (QList<Votes>{{{"a", true}, {"b", false}}}));
    EXPECT_FALSE(QFile::exists(cache.file()));

    restarted->resumePending(); // nothing pending: nothing armed
    EXPECT_FALSE(restarted->isTimerArmed());
}

TEST_F(VoteBatcherTest, CacheFilesThatDoNotDecodeGiveNoVotes)
{
    // An empty file, a wrong root type, non-Boolean values, the string "false", truncated JSON,
    // null, deep nesting and invalid bytes each load as no votes instead of failing.
    const QList<QByteArray> contents{"", "[true]", "{\"a\": 1}", "{\"a\": true, \"b\": \"false\"}", "{\"a\": tru",
                                     "null", QByteArray(4096, '{'), QByteArray("\xff\xfe\x00", 3)};
    for (const QByteArray& content : contents) {
        QFile file(cache.file());
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_TRUE(make(cache)->pending().isEmpty()) << content.left(20).toStdString();
    }
    QFile::remove(cache.file());
    EXPECT_TRUE(make(cache)->pending().isEmpty());

    // A folder where the file should be: writes fail quietly and the votes in memory still go out.
    QDir().mkpath(cache.file());
    auto votes = make(cache);
    votes->add(true, "a");
    clock->advance(delay);
    EXPECT_EQ(send.batches, (QList<Votes>{{{"a", true}}}));
}

TEST_F(VoteBatcherTest, FlushNowSendsAtOnceAndCancelsTheWait)
{
    auto votes = make();
    votes->add(true, "a");
    // flushNow sends at once and disarms the wait, so the later advance sends nothing more.
    runSync(votes->flushNow());
    EXPECT_EQ(send.batches.size(), 1);
    EXPECT_FALSE(votes->isTimerArmed());
    clock->advance(delay);
    EXPECT_EQ(send.batches.size(), 1);
    runSync(votes->flushNow());
    EXPECT_EQ(send.batches.size(), 1) << "nothing pending, nothing sent";
}

namespace {

class ImpressionBatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<ImpressionBatcher> make(int batchSize = 20)
    {
        // 20 impressions to a batch, and 10 seconds from the first record.
        return ImpressionBatcher::make(batchSize, 10s, send.operation(), clock);
    }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    RecordingSend<QList<ImpressionBatcher::Impression>> send;
};

Support::Date unix(double seconds)
{
    return Support::Date::fromUnixSeconds(seconds);
}

} // namespace

TEST_F(ImpressionBatcherTest, EachMemeOnceWithTruncatedSeconds)
{
    auto impressions = make();
    auto failing = send.holdNext();
    runSync(impressions->record("a", unix(1.9)));
    runSync(impressions->record("b", unix(-1.9)));
    runSync(impressions->record("a", unix(50)));
    // 1.9 becomes 1 and -1.9 becomes -1, truncated toward zero. The second "a" is ignored, keeping
    // only the first time.
    EXPECT_EQ(impressions->pending(), (QList<ImpressionBatcher::Impression>{{"a", 1}, {"b", -1}}));

    clock->advance(10s);
    ASSERT_EQ(send.batches.size(), 1);
    failing->fail(DataLayer::APIError::http(500));
    EXPECT_FALSE(impressions->isTimerArmed()) << "a failed batch is dropped, not retried";
    // a was still recorded after its batch failed, so it stays ignored: a meme goes out once,
    // whatever happens to its batch.
    runSync(impressions->record("a", unix(60)));
    EXPECT_TRUE(impressions->pending().isEmpty()) << "also after its batch failed";

    EXPECT_EQ(ImpressionBatcher::unixTimestamp(unix(1700000000.99)), 1700000000);
    // Infinity and NaN become 0, while 1e300 gives a positive value.
    EXPECT_EQ(ImpressionBatcher::unixTimestamp(Support::Date{std::numeric_limits<double>::infinity()}), 0);
    EXPECT_EQ(ImpressionBatcher::unixTimestamp(Support::Date{std::numeric_limits<double>::quiet_NaN()}), 0);
    EXPECT_GT(ImpressionBatcher::unixTimestamp(Support::Date{1e300}), 0);
}

TEST_F(ImpressionBatcherTest, ABatchGoesOutWhenFullAfterTheIntervalOrOnDemand)
{
    auto impressions = make();
    // The wait starts with the first record and is not restarted by later ones.
    runSync(impressions->record("m0", unix(0)));
    // m0 starts the wait at 0s and m1 at 9s does not restart it, so both go out at 10s.
    clock->advance(9s);
    runSync(impressions->record("m1", unix(0)));
    clock->advance(1s);
    ASSERT_EQ(send.batches.size(), 1);
    EXPECT_EQ(send.batches[0].size(), 2);

    // The 20th meme sends all 20 before `record` returns; the 21st starts a new queue and a new wait.
    auto full = send.holdNext();
    // After the first batch the queue is empty, so m2 to m20 queue 19 and the record of m21 is the
    // 20th. It sends all 20 and waits for that send, which the held gate keeps open.
    for (int i = 2; i < 21; ++i)
        runSync(impressions->record(QStringLiteral("m%1").arg(i), unix(i)));
    auto twentieth = impressions->record(QStringLiteral("m21"), unix(21));
    EXPECT_FALSE(twentieth.isReady()) << "waits for the send of the full batch";
    EXPECT_EQ(send.batches.size(), 2);
    EXPECT_EQ(send.batches[1].size(), 20);
    full->open();
    runSync(std::move(twentieth));
    // A full batch leaves no wait armed; the next record, m22, arms a new one.
    EXPECT_FALSE(impressions->isTimerArmed());
    runSync(impressions->record("m22", unix(22)));
    EXPECT_TRUE(impressions->isTimerArmed());

    runSync(impressions->flushNow());
    EXPECT_EQ(send.batches.size(), 3);
    EXPECT_EQ(send.batches[2], (QList<ImpressionBatcher::Impression>{{"m22", 22}}));
    EXPECT_FALSE(impressions->isTimerArmed());
    clock->advance(10s);
    EXPECT_EQ(send.batches.size(), 3);
}

TEST(ReportedMemesTest, IdsAreKeptOnceAndUnopenableSuitesFallBack)
{
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    // The reported ids live in the named suite, as a dictionary under "report_key" with true for
    // each id; adding "1" twice keeps it once.
    DataLayer::UserDefaultsReportedMemes reported(suites, QStringLiteral("feed.suite"));
    EXPECT_TRUE(reported.ids().isEmpty());
    reported.add("1");
    reported.add("1");
    reported.add("2");
    EXPECT_EQ(reported.ids(), (QSet<QString>{"1", "2"}));
    EXPECT_EQ(suites.suite("feed.suite")->dictionary("report_key")->value("1"), QVariant(true));

    // "../escape" cannot be opened as a suite, so the ids go to the standard suite instead.
    DataLayer::UserDefaultsReportedMemes fallback(suites, QStringLiteral("../escape"));
    fallback.add("3");
    EXPECT_EQ(fallback.ids(), QSet<QString>{"3"});
    EXPECT_EQ(suites.standard()->dictionary("report_key")->keys(), QStringList{"3"});

    // A text value where the dictionary should be reads as no ids, not as an error.
    suites.standard()->setText("report_key", "not a dictionary");
    EXPECT_TRUE(fallback.ids().isEmpty());
}

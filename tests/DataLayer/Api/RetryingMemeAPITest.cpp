/*
 * Tests RetryingMemeAPI, which resends a failed request after each delay in its list. A TestClock
 * is used, so waits pass only when the test advances time. The fixture shares one scripted
 * upstream and one clock, and retrying builds a wrapper with the given delays. The tests cover the
 * timing of attempts, which failures are retried for reads and which for writes, failing at once,
 * cancelling during a wait, and passing savedCopy through.
 */
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/RetryingMemeAPI.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using namespace std::chrono_literals;
using Reply = TestKit::ScriptedMemeAPI::Reply;

namespace {

using TestKit::apiErrorOf;

class RetryTest : public ::testing::Test {
protected:
    RetryingMemeAPI retrying(std::vector<Support::Duration> delays)
    {
        return RetryingMemeAPI(upstream, std::move(delays), clock);
    }

    std::shared_ptr<TestKit::ScriptedMemeAPI> upstream = std::make_shared<TestKit::ScriptedMemeAPI>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // A plain GET counts as a read and a POST as a write, and that decides which failures are
    // retried.
    const APIRequest read = APIRequest::get("r.php");
    const APIRequest write = APIRequest::post("w.php", {});
};

} // namespace

TEST_F(RetryTest, KeepsFailingWith503SendsOnceMoreThanThereAreDelays)
{
    upstream->script("r.php", {Reply::fail(APIError::http(503)), Reply::fail(APIError::http(503)),
                               Reply::fail(APIError::http(503)), Reply::fail(APIError::http(503))});
    // Three delays give four sends: one at once, then at 1s, 3s and 7s on the test clock. After
    // the last failure the 503 is thrown and no sleeper is left.
    auto api = retrying({1s, 2s, 4s});
    auto task = api.send(read);
    EXPECT_EQ(upstream->requests().size(), 1);
    // 999ms is not enough, and the retry fires exactly when the full delay is reached.
    clock->advance(999ms);
    EXPECT_EQ(upstream->requests().size(), 1);
    clock->advance(1ms);
    EXPECT_EQ(upstream->requests().size(), 2);
    clock->advance(2s);
    EXPECT_EQ(upstream->requests().size(), 3);
    clock->advance(4s);
    EXPECT_EQ(upstream->requests().size(), 4);
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(std::move(task)); }), APIError::http(503));
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST_F(RetryTest, SucceedsOnALaterAttempt)
{
    upstream->script("r.php", {Reply::fail(APIError::transport(-1004)), Reply::answer("ok")});
    auto api = retrying({1s});
    auto task = api.send(read);
    clock->advance(1s);
    EXPECT_EQ(TestKit::runSync(std::move(task)), "ok");
    EXPECT_EQ(upstream->requests().size(), 2);
}

TEST_F(RetryTest, WhichFailuresAreRetried)
{
    struct Case {
        APIError failure;
        bool forReads;
        bool forWrites;
    };
    // Reads retry more failures than writes. 500, 502 and -1005 are retried only for reads. 429,
    // 503 and the other listed transport codes are retried for both. 504, 404, -1001, -1009,
    // server errors and decoding errors are never retried.
    const Case cases[] = {
        {APIError::http(429), true, true},   {APIError::http(503), true, true},
        {APIError::http(500), true, false},  {APIError::http(502), true, false},
        {APIError::http(504), false, false}, {APIError::http(404), false, false},
        {APIError::transport(-1004), true, true}, {APIError::transport(-1003), true, true},
        {APIError::transport(-1006), true, true}, {APIError::transport(-1200), true, true},
        {APIError::transport(-1005), true, false}, {APIError::transport(-1001), false, false},
        {APIError::transport(-1009), false, false}, {APIError::server(500, std::nullopt), false, false},
        {APIError::decoding("x"), false, false},
    };
    // A GET marked as changing is treated like a write.
    const APIRequest changingGet = APIRequest::get("r.php", {}, APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    for (const Case& c : cases) {
        const auto failure = std::make_exception_ptr(c.failure);
        EXPECT_EQ(RetryingMemeAPI::isRetried(failure, read), c.forReads) << c.failure.message().toStdString();
        EXPECT_EQ(RetryingMemeAPI::isRetried(failure, write), c.forWrites) << c.failure.message().toStdString();
        EXPECT_EQ(RetryingMemeAPI::isRetried(failure, changingGet), c.forWrites) << c.failure.message().toStdString();
    }
    // Cancellation and exceptions that are not APIError are never retried.
    EXPECT_FALSE(RetryingMemeAPI::isRetried(std::make_exception_ptr(Support::CancellationError()), read));
    EXPECT_FALSE(RetryingMemeAPI::isRetried(std::make_exception_ptr(std::runtime_error("x")), read));
}

TEST_F(RetryTest, WritesAndUnretriedFailuresFailAtOnce)
{
    // A 500 on a write fails after one send and without sleeping. A -1005 on a read is retried
    // once per delay, so it is sent three times.
    upstream->fail("w.php", APIError::http(500));
    upstream->fail("r.php", APIError::transport(-1005));
    auto api = retrying({1s, 1s});
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(write)); }), APIError::http(500));
    EXPECT_EQ(upstream->requests("w.php").size(), 1);
    EXPECT_EQ(clock->sleeperCount(), 0u) << "no wait";

    auto task = api.send(read);
    clock->advance(2s);
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(std::move(task)); }), APIError::transport(-1005));
    EXPECT_EQ(upstream->requests("r.php").size(), 3) << "a lost connection is retried for reads";

    // With no delays, a read is sent once and its failure is returned.
    auto none = retrying({});
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(none.send(read)); }), APIError::transport(-1005));
    EXPECT_EQ(upstream->requests("r.php").size(), 4);
}

TEST_F(RetryTest, ACancelDuringAWaitEndsAtOnce)
{
    upstream->fail("r.php", APIError::http(503));
    auto api = retrying({10s});
    Support::CancelSource source;
    // The first 503 leaves one sleeper waiting 10s. Cancelling makes the task ready without
    // advancing the clock, so no second send happens.
    auto task = api.send(read, source.token());
    EXPECT_EQ(clock->sleeperCount(), 1u);
    source.cancel();
    EXPECT_TRUE(task.isReady());
    EXPECT_THROW(TestKit::runSync(std::move(task)), Support::CancellationError);
    EXPECT_EQ(upstream->requests().size(), 1);
}

TEST_F(RetryTest, SavedCopiesComeFromUpstream)
{
    // savedCopy is forwarded to the upstream. The write has no saved copy scripted, so it gets
    // none.
    upstream->setSavedCopy("r.php", QByteArray("stored"));
    auto api = retrying({1s});
    EXPECT_EQ(TestKit::runSync(api.savedCopy(read)), QByteArray("stored"));
    EXPECT_EQ(TestKit::runSync(api.savedCopy(write)), std::nullopt);
}

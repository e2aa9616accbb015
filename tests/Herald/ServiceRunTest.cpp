/*
 * Tests runService, which drives one request through the service against a deadline measured on an
 * injected TestClock. It returns a task whose ServiceRunResult reports whether the deadline fired,
 * how many times the handler was called and what was delivered. The clock is advanced before the
 * task is awaited, so the deadline is checked independently of the download.
 */
#include "Herald/Host/ServiceRun.h"

#include "FakeDownloader.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <gtest/gtest.h>

using namespace Herald;
using namespace HeraldTesting;
using namespace std::chrono_literals;

namespace {

NotificationRequest requestWith(QJsonObject userInfo)
{
    return NotificationRequest{QStringLiteral("A"),
                               NotificationContent{QStringLiteral("T"), {}, QStringLiteral("B"), userInfo, {}}};
}

const QJsonObject withUrl{{QStringLiteral("att"), QJsonObject{{QStringLiteral("1"), QStringLiteral("https://m.example/a.gif")}}}};

} // namespace

TEST(ServiceRun, TheDeadlineCallsTheExpiryWhenTheDownloadIsStillRunning)
{
    auto clock = std::make_shared<TestKit::TestClock>();
    auto downloader = std::make_shared<FakeDownloader>();
    auto service = NotificationService::create(downloader);
    // The download is already running before the task is awaited, as the check after the first
    // advance shows.
    auto run = runService(service, requestWith(withUrl), 30s, clock);

    // Twenty-nine of the thirty seconds leave the download uncancelled. One more second reaches
    // the deadline exactly and triggers expiry.
    clock->advance(29s);
    ASSERT_EQ(downloader->calls.size(), 1u);
    EXPECT_FALSE(downloader->calls[0].token.isCancelled());
    clock->advance(1s);
    EXPECT_TRUE(downloader->calls[0].token.isCancelled());

    const ServiceRunResult result = TestKit::runSync(std::move(run));
    EXPECT_TRUE(result.expired);
    EXPECT_EQ(result.handlerCalls, 1);
    ASSERT_TRUE(result.delivered.has_value());
    EXPECT_TRUE(result.delivered->attachments.isEmpty());

    // The fake ignores cancellation; its late answer is dropped.
    downloader->calls[0].gate->open(std::nullopt);
    TestKit::drainEvents();
}

TEST(ServiceRun, EndsWithTheDeliveryBeforeTheDeadline)
{
    auto clock = std::make_shared<TestKit::TestClock>();
    auto downloader = std::make_shared<FakeDownloader>();
    auto service = NotificationService::create(downloader);

    // Empty userInfo is delivered at once, so the deadline never fires.
    auto immediate = TestKit::runSync(runService(service, requestWith({}), 30s, clock));
    EXPECT_FALSE(immediate.expired);
    EXPECT_EQ(immediate.handlerCalls, 1);

    auto run = runService(service, requestWith(withUrl), 30s, clock);
    // Five seconds is well short of the thirty-second deadline, so the download's answer wins.
    clock->advance(5s);
    downloader->calls.at(0).gate->open(std::nullopt);
    const ServiceRunResult result = TestKit::runSync(std::move(run));
    EXPECT_FALSE(result.expired);
    EXPECT_EQ(result.handlerCalls, 1);
    EXPECT_EQ(result.delivered->title, QStringLiteral("T"));
    // The deadline's wait was given up.
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

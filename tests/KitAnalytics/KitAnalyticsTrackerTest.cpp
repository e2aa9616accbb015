/*
 * Tests KitAnalyticsTracker against a kit started on demand, with a scripted server. identify
 * switches the kit's user. Switches are queued and carried out in the order they were asked, and
 * settled() is awaited so the whole queue finishes before the checks. log turns domain analytics
 * events into queued kit events. Counting requests per path shows which server calls each switch
 * made.
 */
#include "DaroduvKitCore/KitFixture.h"
#include "DaroduvKitCore/KitTestSupport.h"
#include "KitAnalytics/KitAnalyticsTracker.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using KitAnalytics::KitAnalyticsTracker;
using TestKit::runSync;

namespace {

// Each test gets a fresh kit and a tracker over it. kit is declared before tracker, so it is
// already started when the tracker is built.
class KitAnalyticsTrackerTest : public KitTest::KitFixture {
protected:
    std::shared_ptr<Daroduv> kit = startKit(configuration(Daroduv::StartPolicy::onDemand));
    KitAnalyticsTracker tracker{kit};
};

} // namespace

TEST_F(KitAnalyticsTrackerTest, TheSignedInAccountBecomesTheKitsUserInTheOrderAsked)
{
    const QString anonymous = kit->appUserID();
    // Going from the anonymous user to an account aliases the anonymous ID once. The following
    // config request then loads that account's settings.
    server.script("POST", pathOf(anonymous, "alias"), KitTest::statusOnly(204));
    scriptConfig(QStringLiteral("17"), R"({"who":"17"})");

    tracker.identify(QStringLiteral("17"));
    tracker.identify(QStringLiteral("17")); // already the kit's user: nothing more
    runSync(tracker.settled());
    EXPECT_EQ(kit->appUserID(), "17");
    EXPECT_EQ(requestsTo("/alias").size(), 1);
    EXPECT_EQ(requestsTo("/config").size(), 1);

    // Another account, then signed out before the first change has ended: both happen, in that order.
    scriptConfig(QStringLiteral("18"), R"({"who":"18"})");
    tracker.identify(QStringLiteral("18"));
    tracker.identify(std::nullopt);
    runSync(tracker.settled());
    EXPECT_TRUE(kit->isAnonymous());
    // Signing out gives a new anonymous ID, not the first one.
    EXPECT_NE(kit->appUserID(), anonymous);
    EXPECT_EQ(requestsTo(pathOf(QStringLiteral("18"), "config")).size(), 1);
    EXPECT_EQ(requestsTo("/alias").size(), 1) << "no alias between accounts";
    // A sign-out while already anonymous leaves the current anonymous ID unchanged.
    tracker.identify(std::nullopt);
    const QString stillAnonymous = kit->appUserID();
    runSync(tracker.settled());
    EXPECT_EQ(kit->appUserID(), stillAnonymous);
}

TEST_F(KitAnalyticsTrackerTest, AFailedSwitchIsLoggedAndTheNextOneRuns)
{
    KitTest::CapturedLog log;
    // The first alias answer is a 409 conflict and the second succeeds. The second identify for
    // the same account therefore runs again instead of being skipped.
    server.script("POST", pathOf(kit->appUserID(), "alias"),
                  QList<TestKit::ServedAnswer>{TestKit::ServedAnswer::json(R"({"error":{"code":"conflict"}})", 409),
                                               KitTest::statusOnly(204)});
    tracker.identify(QStringLiteral("17"));
    tracker.identify(QStringLiteral("17"));
    runSync(tracker.settled());
    EXPECT_EQ(kit->appUserID(), "17");
    // A failure is written to the log as "identify failed:" followed by the server's status and
    // error code.
    EXPECT_TRUE(log.contains(QStringLiteral("identify failed: Server error 409 (conflict)")));
}

TEST_F(KitAnalyticsTrackerTest, EventsBecomeKitEventsWithTheirParameters)
{
    tracker.log(Domain::AnalyticsEvent::temporaryAccountCreated());
    // A named event keeps its string parameters as kit event properties.
    tracker.log(Domain::AnalyticsEvent{QStringLiteral("meme_shared"), {{QStringLiteral("destination"), QStringLiteral("chat")}}});
    TestKit::drainEvents();
    const QList<DaroduvEvent> queued = kit->analytics()->reporter()->queue();
    ASSERT_EQ(queued.size(), 3); // after the session's start
    EXPECT_EQ(queued[1].name, "temporary_account_created");
    EXPECT_TRUE(queued[1].props.isEmpty());
    EXPECT_EQ(queued[2].name, "meme_shared");
    EXPECT_EQ(std::get<QString>(queued[2].props.value(QStringLiteral("destination"))), "chat");
    // Awaits the reporter writing its queue out before the test ends.
    runSync(kit->analytics()->reporter()->persistNow());
}

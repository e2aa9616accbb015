/*
 * Drives an AnalyticsRecorder against settings-backed storage, a test clock and an EventReporter
 * whose uploads never finish, then reads the reporter's queue to see which lifecycle events the
 * recorder produced. Tests seed stored session and version keys before building the recorder. They
 * then call start, handleBackground and handleForeground, moving the clock between calls to land
 * on either side of the session timeout. Screen and track calls are checked for name validation
 * through the captured log and for first-today flags. The last test fills the queue past its
 * capacity so the recorder has drops to report.
 */
#include "DaroduvKitCore/AnalyticsRecorder.h"
#include "KitTestSupport.h"
#include "Support/Async/Spawn.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using namespace std::chrono_literals;
using TestKit::runSync;

namespace {

// 2024-03-10 12:00 UTC.
const Support::Date recorderStart = Support::Date::fromUnixSeconds(1710072000);

class AnalyticsRecorderTest : public ::testing::Test {
protected:
    // Each recorder shares this fixture's storage, reporter and clock. The user context always
    // returns alice, the device fields give only an OS version, the app version is 2.0 and the
    // time zone is UTC. The environment comes from a coroutine and defaults to Sandbox.
    std::shared_ptr<AnalyticsRecorder> makeRecorder(QString environment = QStringLiteral("Sandbox"))
    {
        AnalyticsRecorder::Setup setup{
            storage,
            reporter,
            [] { return AnalyticsRecorder::Context{QStringLiteral("alice")}; },
            EventRules::DeviceFields{QStringLiteral("6.1"), std::nullopt, std::nullopt},
            clock,
            [environment]() -> Support::Task<AnalyticsEnvironment> { co_return AnalyticsEnvironment{environment, true}; },
            QStringLiteral("2.0"),
            QTimeZone::utc(),
        };
        return std::make_shared<AnalyticsRecorder>(std::move(setup));
    }

    QList<DaroduvEvent> recorded() const { return reporter->queue(); }
    QStringList names() const
    {
        QStringList list;
        for (const DaroduvEvent& event : recorded())
            list.append(event.name);
        return list;
    }
    // Seeds a stored session with id old and the given sequence, started and last active the given
    // minutes before now; minutes are turned into negative seconds, e.g. 20 minutes gives -1200
    // seconds.
    void storeSession(double startedMinutesAgo, double activeMinutesAgo, qint64 seq)
    {
        storage.setText(QStringLiteral("sessionID"), QStringLiteral("old"));
        storage.setInteger(QStringLiteral("sessionSeq"), seq);
        storage.setDate(QStringLiteral("sessionStartedAt"), clock->now().addingSeconds(-startedMinutesAgo * 60));
        storage.setDate(QStringLiteral("sessionLastActivityAt"), clock->now().addingSeconds(-activeMinutesAgo * 60));
    }

    TestKit::TemporaryFolder folder;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>(recorderStart);
    // Settings are written under the vossa.test. prefix into a JSON file in the fixture's
    // temporary folder.
    DaroduvStorage storage{std::make_shared<Platform::Settings>(folder.filePath(QStringLiteral("suite.json"))),
                           QStringLiteral("vossa.test.")};
    // Uploads never answer, so every event stays in the queue to be looked at.
    TestKit::Gate<void> never;
    std::shared_ptr<EventReporter> reporter = std::make_shared<EventReporter>(
        std::make_shared<EventStore>(QStringLiteral("k"), std::nullopt),
        [gate = never](QString, QJsonObject) { return gate.wait(); }, [](const std::exception_ptr&) { return false; },
        clock, clock);
};

} // namespace

TEST_F(AnalyticsRecorderTest, FirstLaunchOpensASessionAndMarksTheFirstOpen)
{
    auto recorder = makeRecorder();
    // Before start, the device object holds only the OS version because the other device fields
    // are empty, and an event's environment reads Production. After start it reads the coroutine's
    // Sandbox.
    EXPECT_EQ(recorder->buildBody({}, QStringLiteral("b")).value(QStringLiteral("device")).toObject(),
              (QJsonObject{{"osVersion", "6.1"}}));
    DaroduvEvent early = KitTest::event(QStringLiteral("x"));
    EXPECT_EQ(recorder->buildBody({early}, QStringLiteral("b"))["events"][0]["environment"].toString(), "Production");

    // A first launch on empty storage queues a session start, a first open and an app open,
    // numbered 1 to 3 in one session, all first today and tagged with the context's user.
    runSync(recorder->start());
    EXPECT_EQ(names(), (QStringList{"$session_start", "$first_open", "$app_open"}));
    const QList<DaroduvEvent> events = recorded();
    for (int i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].sessionSeq, i + 1);
        EXPECT_EQ(events[i].sessionId, events[0].sessionId);
        EXPECT_TRUE(events[i].firstToday);
        EXPECT_EQ(events[i].appUserID, "alice");
    }
    EXPECT_EQ(std::get<QString>(events[0].props.value(QStringLiteral("reason"))), "launch");
    EXPECT_EQ(storage.text(QStringLiteral("lastRunVersion")), QStringLiteral("2.0"));
    EXPECT_EQ(recorder->buildBody({early}, QStringLiteral("b"))["events"][0]["environment"].toString(), "Sandbox");
    // A second start on the same recorder adds nothing, so the count stays at 3.
    runSync(recorder->start());
    EXPECT_EQ(recorded().size(), 3);
}

TEST_F(AnalyticsRecorderTest, AnUpdateWithinHalfAnHourResumesTheStoredSession)
{
    // A stored 1.0 against the recorder's 2.0 makes this launch an update. Last activity 10
    // minutes ago is inside the timeout, so the session continues: the update event takes sequence
    // 7 + 1 = 8 under id old, and no session start is emitted.
    storage.setText(QStringLiteral("lastRunVersion"), QStringLiteral("1.0"));
    storeSession(20, 10, 7);
    auto recorder = makeRecorder();
    runSync(recorder->start());
    EXPECT_EQ(names(), (QStringList{"$app_update", "$app_open"}));
    const QList<DaroduvEvent> events = recorded();
    EXPECT_EQ(events[0].sessionId, QStringLiteral("old"));
    EXPECT_EQ(events[0].sessionSeq, 8);
    EXPECT_EQ(std::get<QString>(events[0].props.value(QStringLiteral("from"))), "1.0");
    EXPECT_EQ(std::get<QString>(events[0].props.value(QStringLiteral("to"))), "2.0");
}

TEST_F(AnalyticsRecorderTest, ALaunchAfterTwoHoursEndsTheStoredSessionAtItsLastActivity)
{
    storage.setText(QStringLiteral("lastRunVersion"), QStringLiteral("2.0"));
    // Last activity 120 minutes ago is past the timeout, so the old session is ended first. The
    // end event is stamped at that last activity, keeps sequence 7, and lasts from start to last
    // activity: (180 - 120) minutes = 3,600,000 ms. The version is the same, so there is no update
    // event, and the new session restarts at sequence 1.
    storeSession(180, 120, 7);
    auto recorder = makeRecorder();
    runSync(recorder->start());
    EXPECT_EQ(names(), (QStringList{"$session_end", "$session_start", "$app_open"}));
    const DaroduvEvent end = recorded().first();
    EXPECT_EQ(end.sessionId, QStringLiteral("old"));
    EXPECT_EQ(end.sessionSeq, 7);
    EXPECT_EQ(end.at, clock->now().addingSeconds(-120 * 60));
    EXPECT_EQ(end.durationMs, 3'600'000);
    EXPECT_FALSE(end.firstToday);
    EXPECT_NE(recorded()[1].sessionId, QStringLiteral("old"));
    EXPECT_EQ(recorded()[1].sessionSeq, 1);
}

TEST_F(AnalyticsRecorderTest, ForegroundAfterBackgroundOpensOrResumesASession)
{
    auto recorder = makeRecorder();
    runSync(recorder->start());
    recorder->handleForeground(); // never went to the background: nothing
    EXPECT_EQ(recorded().size(), 3);

    // Forty minutes in the background crosses the timeout, so foreground ends the session and
    // opens a new one with reason foreground.
    Support::spawn(recorder->handleBackground());
    clock->advance(40min);
    recorder->handleForeground();
    EXPECT_EQ(names().mid(3), (QStringList{"$session_end", "$session_start", "$app_open"}));
    EXPECT_EQ(std::get<QString>(recorded()[4].props.value(QStringLiteral("reason"))), "foreground");
    const auto session = recorded().last().sessionId;

    // Ten minutes stays inside the timeout, so only an app open is added, in the same session. It
    // is not first today because an app open was already recorded today.
    Support::spawn(recorder->handleBackground());
    clock->advance(10min);
    recorder->handleForeground();
    EXPECT_EQ(names().mid(6), QStringList{"$app_open"});
    EXPECT_EQ(recorded().last().sessionId, session);
    EXPECT_FALSE(recorded().last().firstToday);
}

TEST_F(AnalyticsRecorderTest, ScreensFoldTrackedNamesAreCheckedAndFirstTodayCountsPerKind)
{
    KitTest::CapturedLog log;
    auto recorder = makeRecorder();
    // The second screen comes 400 ms after the first and is folded into it. The later view of Feed
    // Detail still names Feed as its previous screen.
    recorder->recordScreen(QStringLiteral("Feed"));
    clock->advance(400ms);
    recorder->recordScreen(QStringLiteral("Feed Detail"));
    EXPECT_TRUE(log.contains(QStringLiteral("screen \"Feed Detail\" folded into \"Feed\"")));
    clock->advance(1500ms);
    // This call comes 1.5 s after the folded one and counts as a new view. The repeat of the
    // current screen just after it adds no view.
    recorder->recordScreen(QStringLiteral("Feed Detail"));
    recorder->recordScreen(QStringLiteral("Feed Detail"));
    recorder->recordScreen(QStringLiteral("Café"));
    EXPECT_TRUE(log.contains(QStringLiteral("screen \"Café\" is empty, over 64 characters or has characters the server "
                                            "refuses — not counted")));

    recorder->track(QStringLiteral("$first_open"), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("track(\"$first_open\"): names starting with $ belong to the SDK — not sent")));
    recorder->track(QStringLiteral("Bad Name"), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("track(\"Bad Name\"): a name must be 1–48 characters of a-z, 0-9 and _ , "
                                            "starting with a letter — not sent")));
    // Track trims the surrounding spaces, so the name is sent as tap. The three calls give three
    // events, only the first marked first today, and each carries the current screen.
    for (int i = 0; i < 3; ++i)
        recorder->track(QStringLiteral("  tap "), std::nullopt);
    // A screen named tap is a view not yet seen today, so it is first today even though two views
    // came before it.
    recorder->recordScreen(QStringLiteral("tap"));

    QList<DaroduvEvent> views, taps;
    for (const DaroduvEvent& event : recorded()) {
        if (event.name == u"$screen_view")
            views.append(event);
        else if (event.name == u"tap")
            taps.append(event);
    }
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(views[1].screen, QStringLiteral("Feed Detail"));
    EXPECT_EQ(views[1].previousScreen, QStringLiteral("Feed"));
    EXPECT_TRUE(views[2].firstToday);
    ASSERT_EQ(taps.size(), 3);
    EXPECT_EQ((QList<bool>{taps[0].firstToday, taps[1].firstToday, taps[2].firstToday}), (QList<bool>{true, false, false}));
    EXPECT_EQ(taps[0].screen, QStringLiteral("Feed Detail"));
}

TEST_F(AnalyticsRecorderTest, DroppedEventsAreReportedAfterTheAppOpen)
{
    // Fills the queue past its capacity before start, so the recorder has pending drops to report
    // after the launch.
    for (int i = 0; i < 1005; ++i)
        reporter->enqueue(KitTest::event(QString::number(i)));
    auto recorder = makeRecorder();
    runSync(recorder->start());
    const DaroduvEvent dropped = recorded().last();
    EXPECT_EQ(dropped.name, "$events_dropped");
    // 5 from the overflow and 3 that the launch's own events pushed out.
    EXPECT_EQ(std::get<qint64>(dropped.props.value(QStringLiteral("count"))), 8);
    EXPECT_EQ(recorded()[recorded().size() - 2].name, "$app_open");
    EXPECT_EQ(reporter->droppedSinceLastReport(), 1); // "$events_dropped" itself pushed one more out
}

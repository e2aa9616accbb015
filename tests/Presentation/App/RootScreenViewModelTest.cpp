/*
 * Tests the root screen's launch. The model restores a saved session and fetches the remote
 * configuration at the same time, and publishes the restored session before anything the
 * configuration decides. It then sets the start tab, asks onboarding, marks the launch ready, and
 * only after that starts the server session. Each fake holds its awaited call behind a gate that
 * the test opens, so the test picks the order in which answers arrive. A test clock drives the
 * configuration time limits. The published list records every property change in order, and each
 * start() task is finished with runSync once its last gate is open.
 */
#include "Presentation/App/RootScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ShellFakes;
using namespace std::chrono_literals;
using Domain::AppConfig;
using Domain::AppTab;
using Domain::Session;
using Presentation::LoadKind;
using Presentation::LoadState;
using Presentation::RootScreenViewModel;
using Launch = RootScreenViewModel::Launch;
using TestKit::runSync;

namespace {

// Sets only the start tab and the onboarding switch; every other field keeps AppConfig's defaults.
// Onboarding defaults to on, so most tests pass only a tab.
AppConfig remoteConfig(AppTab tab, bool onboarding = true)
{
    AppConfig config;
    config.startTab = tab;
    config.onboardingEnabled = onboarding;
    return config;
}

class RootScreenTest : public ::testing::Test {
protected:
    // Connected before any test step, so the first emission is already recorded. The session entry
    // adds the account id only when the loaded state holds a session with an account, giving
    // "session ready A" but plain "session loading".
    RootScreenTest()
    {
        // Every publication, in order, as "<property> <value>".
        QObject::connect(&model, &RootScreenViewModel::sessionChanged, [this] {
            QString text = QStringLiteral("session ") + model.sessionKindName();
            if (const auto& shown = model.session().value(); shown && shown->account)
                text += QStringLiteral(" ") + shown->account->id;
            published.append(text);
        });
        QObject::connect(&model, &RootScreenViewModel::selectedTabChanged,
                         [this] { published.append(QStringLiteral("tab %1").arg(model.selectedTabValue())); });
        QObject::connect(&model, &RootScreenViewModel::showsOnboardingChanged,
                         [this] { published.append(QStringLiteral("onboarding %1").arg(model.showsOnboarding())); });
        QObject::connect(&model, &RootScreenViewModel::launchChanged,
                         [this] { published.append(QStringLiteral("launch ") + model.launchName()); });
    }

    std::shared_ptr<FakeSessionUseCases> sessions = std::make_shared<FakeSessionUseCases>();
    std::shared_ptr<FakeConfigRepository> configs = std::make_shared<FakeConfigRepository>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FakeOnboarding> onboarding = std::make_shared<FakeOnboarding>();
    // The configuration goes through the real ConfigUseCasesImpl over the fake repository and the
    // shared test clock, so its time limits pass only when the test advances clock. The second
    // duration, 5 s, is the limit the timing-out test waits for on a first launch.
    RootScreenViewModel model{sessions,
                              std::make_shared<Domain::ConfigUseCasesImpl>(configs, clock),
                              analytics,
                              onboarding,
                              1s,
                              5s};
    // Tests compare whole lists, so both the entries and their order are checked.
    QStringList published;
};

} // namespace

TEST_F(RootScreenTest, AFreshModelShowsTheInitialValues)
{
    EXPECT_EQ(model.launch(), Launch::launching);
    EXPECT_EQ(model.selectedTab(), AppTab::create);
    EXPECT_EQ(model.session(), LoadState<Session>::loading());
    EXPECT_FALSE(model.showsOnboarding());
    EXPECT_TRUE(sessions->restores.empty());

    model.setSelectedTab(AppTab::create);
    EXPECT_TRUE(published.isEmpty()) << "assigning the current tab notifies nobody";
    // Reading through QObject::property checks the names the model exposes to the meta-object
    // system, not just the C++ enum values.
    EXPECT_EQ(model.property("launch").toString(), QStringLiteral("launching"));
    EXPECT_EQ(model.property("sessionKind").toString(), QStringLiteral("loading"));
}

TEST_F(RootScreenTest, ConfigurationFirst_TheRestoredSessionIsStillPublishedBeforeIt)
{
    onboarding->answer = false;
    auto start = model.start();
    // The configuration answers first, but its tab, onboarding and launch entries are held back.
    configs->fetchGate.open(remoteConfig(AppTab::feed));
    EXPECT_TRUE(published.isEmpty()) << "the configuration waits for the restored session";

    // One answer releases everything in order: the session, the feed tab (published as 0), then
    // launch ready.
    sessions->restores.back().open(session(account(QStringLiteral("A"))));
    EXPECT_EQ(published, (QStringList{"session ready A", "tab 0", "launch ready"}));
    // The fake records onboarding questions as "show <had account> <enabled>".
    EXPECT_EQ(onboarding->calls, QStringList{"show 1 1"}) << "a device with an account";
    EXPECT_EQ(analytics->calls, QStringList{"identify A"});
    ASSERT_EQ(sessions->starts.size(), 1u) << "the server session starts after the launch is ready";

    sessions->starts.back().open(session(account(QStringLiteral("A"))));
    runSync(std::move(start));
    // The server answer identifies A again. A is not temporary, so no temporary_account_created
    // event is logged.
    EXPECT_EQ(analytics->calls, (QStringList{"identify A", "identify A"})) << "no temporary account event";
    EXPECT_FALSE(model.session().value()->account->accessToken) << "the shown account carries no token";
}

TEST_F(RootScreenTest, SessionFirst_WithoutAccountStaysLoadingUntilTheServerAnswers)
{
    auto start = model.start();
    // A restored session without an account publishes nothing, and the session stays loading.
    sessions->restores.back().open(session(std::nullopt));
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(analytics->calls.isEmpty()) << "nobody to identify yet";

    configs->fetchGate.open(remoteConfig(AppTab::inbox));
    // The inbox tab is published as 1. The fake onboarding answers yes unless a test sets answer
    // to false.
    EXPECT_EQ(published, (QStringList{"tab 1", "onboarding 1", "launch ready"}));
    EXPECT_EQ(onboarding->calls, QStringList{"show 0 1"});

    sessions->starts.back().fail(Offline());
    runSync(std::move(start));
    // No session was restored, so the server failure is shown as failed.
    EXPECT_EQ(model.session(), LoadState<Session>::failed());
    EXPECT_EQ(model.launch(), Launch::ready) << "a failed server start leaves the launch ready";

    // Retried: the device now has a temporary account, which is announced once.
    published.clear();
    // The retry first republishes loading, and the temporary account it yields (the second
    // account() argument) is logged once after being identified.
    auto retry = model.retryConnecting();
    sessions->starts.back().open(session(account(QStringLiteral("T"), true)));
    runSync(std::move(retry));
    EXPECT_EQ(published, (QStringList{"session loading", "session ready T"}));
    EXPECT_EQ(analytics->calls, (QStringList{"identify T", "log temporary_account_created"}));

    model.onboardingFinished();
    EXPECT_FALSE(model.showsOnboarding());
}

TEST_F(RootScreenTest, ConfigurationTimingOut_TheStoredValuesApplyAfterTheFirstLaunchLimit)
{
    // Only the stored configuration can apply here. It turns onboarding off and picks the profile
    // tab.
    configs->remoteValues = false;
    onboarding->answer = false;
    configs->stored = remoteConfig(AppTab::profile, false);
    auto start = model.start();
    sessions->restores.back().open(session(std::nullopt));
    clock->advance(1s);
    EXPECT_EQ(model.launch(), Launch::launching) << "the first launch waits for the longer limit";
    // 1 s plus 4 s reaches the 5 s limit. The stored profile tab is published as 3.
    clock->advance(4s);
    EXPECT_EQ(published, (QStringList{"tab 3", "launch ready"}));
    EXPECT_EQ(onboarding->calls, QStringList{"show 0 0"}) << "asked with the stored configuration";

    // The fetch that came too late changes nothing.
    configs->fetchGate.open(remoteConfig(AppTab::feed));
    // The late fetch and the server session finish, but the stored tab stays.
    sessions->starts.back().open(session(account(QStringLiteral("T"), true)));
    runSync(std::move(start));
    EXPECT_EQ(model.selectedTab(), AppTab::profile);
}

TEST_F(RootScreenTest, SessionFailingThenRetried_ARestoredSessionStaysShownUntilARetry)
{
    auto start = model.start();
    sessions->restores.back().open(session(account(QStringLiteral("A"))));
    configs->fetchGate.open(remoteConfig(AppTab::feed));
    // The server failure with a restored account does not replace the restored session.
    sessions->starts.back().fail(Offline());
    runSync(std::move(start));
    EXPECT_EQ(model.session().kind(), LoadKind::ready) << "the restored session stays";
    EXPECT_FALSE(published.contains(QStringLiteral("session failed")));

    auto retry = model.retryConnecting();
    // A retry drops the restored session at once, so a second failure now shows as failed.
    EXPECT_EQ(model.session(), LoadState<Session>::loading());
    sessions->starts.back().fail(Offline());
    runSync(std::move(retry));
    EXPECT_EQ(model.session(), LoadState<Session>::failed());

    auto again = model.retryConnecting();
    sessions->starts.back().open(session(account(QStringLiteral("A"))));
    runSync(std::move(again));
    EXPECT_EQ(model.session().value()->account->id, QStringLiteral("A"));
}

TEST_F(RootScreenTest, ALinkThatChoseATabBeforeTheConfigurationKeepsIt)
{
    auto start = model.start();
    // The link comes before the configuration, and the tab it chose wins over the configured feed
    // tab.
    model.openedLink(AppTab::inbox);
    sessions->restores.back().open(session(std::nullopt));
    configs->fetchGate.open(remoteConfig(AppTab::feed));
    EXPECT_EQ(model.selectedTab(), AppTab::inbox);
    model.openedLink(AppTab::profile);
    EXPECT_EQ(model.selectedTab(), AppTab::profile) << "after the launch a link simply switches";
    sessions->starts.back().open(session(account(QStringLiteral("T"), true)));
    runSync(std::move(start));
}

TEST_F(RootScreenTest, OnboardingOnlyWhenTheUseCaseSaysSoAndNeverWithoutIt)
{
    // Built with no onboarding use cases, the model never shows onboarding, even when the
    // configuration enables it.
    RootScreenViewModel bare(sessions, std::make_shared<Domain::ConfigUseCasesImpl>(configs, clock), analytics,
                             nullptr, 1s, 5s);
    auto start = bare.start();
    sessions->restores.back().open(session(std::nullopt));
    configs->fetchGate.open(remoteConfig(AppTab::feed, true));
    EXPECT_FALSE(bare.showsOnboarding());
    sessions->starts.back().open(session(account(QStringLiteral("T"), true)));
    runSync(std::move(start));

    // With the real rule: enabled, no earlier account and not yet seen.
    struct Flags final : Domain::FirstRunFlags {
        bool seen = false;
        bool hasSeenOnboarding() const override { return seen; }
        void markOnboardingSeen() override { seen = true; }
        bool hasAskedForNotifications() const override { return false; }
        void markAskedForNotifications() override {}
    };
    // Each row gives enabled, had an account, already seen, then the expected result. Only the
    // first row shows onboarding, and each of the others changes one of its three conditions.
    const struct {
        bool enabled;
        bool hadAccount;
        bool seen;
        bool shows;
    } cases[] = {{true, false, false, true}, {false, false, false, false}, {true, true, false, false},
                 {true, false, true, false}};
    for (const auto& c : cases) {
        auto flags = std::make_shared<Flags>();
        flags->seen = c.seen;
        auto fakeSessions = std::make_shared<FakeSessionUseCases>();
        auto fakeConfigs = std::make_shared<FakeConfigRepository>();
        // Each case gets fresh fakes, so restores and starts hold only this model's calls. The
        // server start is answered so the task completes before root is destroyed.
        RootScreenViewModel root(fakeSessions, std::make_shared<Domain::ConfigUseCasesImpl>(fakeConfigs, clock),
                                 analytics, std::make_shared<Domain::OnboardingUseCasesImpl>(flags), 1s, 5s);
        auto task = root.start();
        fakeSessions->restores.back().open(session(c.hadAccount ? std::optional(account("A")) : std::nullopt));
        fakeConfigs->fetchGate.open(remoteConfig(AppTab::feed, c.enabled));
        EXPECT_EQ(root.showsOnboarding(), c.shows) << c.enabled << c.hadAccount << c.seen;
        fakeSessions->starts.back().open(session(account(QStringLiteral("A"))));
        runSync(std::move(task));
    }
}

TEST_F(RootScreenTest, ASecondStartReturnsAtOnceAndACancelledServerStartChangesNothing)
{
    auto start = model.start();
    // A start while the first is still running returns at once and adds no second restore.
    runSync(model.start());
    EXPECT_EQ(sessions->restores.size(), 1u);
    sessions->restores.back().open(session(std::nullopt));
    configs->fetchGate.open(remoteConfig(AppTab::create));
    // After the launch is ready, another start still begins no second server session.
    runSync(model.start());
    EXPECT_EQ(sessions->starts.size(), 1u);

    // A cancelled server start publishes nothing: the session stays loading and nobody is
    // identified.
    sessions->starts.back().fail(Support::CancellationError());
    runSync(std::move(start));
    EXPECT_EQ(model.session(), LoadState<Session>::loading());
    EXPECT_TRUE(analytics->calls.isEmpty());
}

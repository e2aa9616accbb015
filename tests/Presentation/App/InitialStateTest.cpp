/*
 * Builds each shell view model with fakes and never starts it. The test checks its starting values
 * through C++ getters and through expectProperties, which reads the properties as QML does. At the
 * end it checks that building them made no calls: no session restore, notification, onboarding or
 * analytics call.
 */
#include "Domain/App/ConfigUseCases.h"
#include "Presentation/App/DeepLinkRouter.h"
#include "Presentation/App/NotificationSettingsViewModel.h"
#include "Presentation/App/NotificationsScreenViewModel.h"
#include "Presentation/App/OnboardingScreenViewModel.h"
#include "Presentation/App/OpenContentRegistry.h"
#include "Presentation/App/PictureGate.h"
#include "Presentation/App/ReviewMoments.h"
#include "Presentation/App/RootScreenViewModel.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/App/FakeShellServices.h"
#include "tests/Presentation/Common/PropertyTable.h"

#include <gtest/gtest.h>

using namespace ShellFakes;
using namespace std::chrono_literals;
using namespace Presentation;
using PresentationKit::expectProperties;

// Shell view models built with fakes and never started show exactly their stated starting values, both as C++
// reads them and as QML does.
TEST(ShellScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    auto sessions = std::make_shared<FakeSessionUseCases>();
    auto configs = std::make_shared<FakeConfigRepository>();
    auto clock = std::make_shared<TestKit::TestClock>();
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto onboarding = std::make_shared<FakeOnboarding>();
    auto notifications = std::make_shared<FakeNotificationUseCases>();
    auto people = std::make_shared<FakePeople>();

    DeepLinkRouter router;
    EXPECT_FALSE(router.latest());
    EXPECT_FALSE(router.pending());
    // hasPending is false to match the empty pending().
    expectProperties(router, {{"version", qint64(0)}, {"hasPending", false}});

    // The permission callback would answer allowed, yet permission stays unknown, so building the
    // model doesn't ask.
    NotificationSettingsViewModel settings(
        notifications,
        []() -> Support::Task<NotificationSettingsViewModel::Permission> {
            co_return NotificationSettingsViewModel::Permission::allowed;
        },
        []() -> Support::Task<void> { co_return; });
    EXPECT_FALSE(settings.settings());
    EXPECT_EQ(settings.permission(), NotificationSettingsViewModel::Permission::unknown);
    // Enum properties read as their names, such as "unknown", and a missing failure reads as an
    // empty QVariant.
    expectProperties(settings, {{"failure", QVariant()}, {"hasSettings", false}, {"permission", "unknown"}});

    // The count callback does nothing here.
    NotificationsScreenViewModel inbox(notifications, [](qint64) {}, clock);
    EXPECT_EQ(inbox.state().kind(), LoadKind::loading);
    expectProperties(inbox, {{"failure", QVariant()},
                             {"hasOlder", false},
                             {"isLoadingOlder", false},
                             {"unreadCount", qint64(0)},
                             {"stateKind", "loading"}});

    OnboardingScreenViewModel intro(onboarding);
    // Starts on the welcome intro page, exposed to QML by its raw value.
    EXPECT_EQ(intro.phase(), OnboardingScreenViewModel::Phase::introPage(OnboardingPage::welcome));
    expectProperties(intro, {{"isFinished", false}, {"page", rawValue(OnboardingPage::welcome)}});

    const Domain::OpenContent someMeme = Domain::OpenContent::meme(QStringLiteral("M1"));
    OpenContentRegistry registry{[](const Domain::OpenContent&) {}};
    EXPECT_FALSE(registry.isOpen(someMeme));
    EXPECT_EQ(registry.pings(someMeme), 0);

    PictureGate pictures(people, Domain::KnownSites(), Domain::AppWeb());
    EXPECT_TRUE(pictures.trusted().isEmpty());

    ReviewMoments moments(std::make_shared<ScriptedReviewPolicy>());
    expectProperties(moments, {{"asks", qint64(0)}});

    // A real ConfigUseCasesImpl over the fake repository. It has not loaded, so the built-in tab
    // applies.
    RootScreenViewModel root(sessions, std::make_shared<Domain::ConfigUseCasesImpl>(configs, clock), analytics,
                             onboarding, 1s, 5s);
    EXPECT_EQ(root.launch(), RootScreenViewModel::Launch::launching);
    // Before any configuration has loaded, the built-in start tab: create.
    EXPECT_EQ(root.selectedTab(), Domain::AppTab::create);
    EXPECT_EQ(root.session().kind(), LoadKind::loading);
    expectProperties(root, {{"launch", "launching"},
                            {"selectedTab", Domain::rawValue(Domain::AppTab::create)},
                            {"sessionKind", "loading"},
                            {"showsOnboarding", false}});

    // Constructing alone must call nothing.
    EXPECT_TRUE(sessions->restores.empty());
    EXPECT_TRUE(notifications->calls.isEmpty());
    EXPECT_TRUE(onboarding->calls.isEmpty());
    EXPECT_TRUE(analytics->calls.isEmpty());
}

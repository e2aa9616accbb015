/*
 * Tests the notification settings view model with fake notification use cases and two lambdas for
 * the platform: one reports the current permission, the other counts a permission request and
 * turns the permission to denied. Loads and saves wait on gates that the test opens or fails. The
 * model reads the permission on load and applies a switch locally before saving it. When the save
 * is refused, it restores the settings it had before.
 */
#include "Presentation/App/NotificationSettingsViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ShellFakes;
using Domain::NotificationSettings;
using Presentation::NotificationSettingsViewModel;
using Permission = NotificationSettingsViewModel::Permission;
using TestKit::runSync;

namespace {

class NotificationSettingsTest : public ::testing::Test {
protected:
    // The load must be pending before its gate can be opened with `settings`.
    void loadWith(NotificationSettings settings)
    {
        auto task = model.load();
        notifications->settingsGates.back().open(settings);
        runSync(std::move(task));
    }

    std::shared_ptr<FakeNotificationUseCases> notifications = std::make_shared<FakeNotificationUseCases>();
    // What the permission lambda returns; the request lambda changes it, so a later read sees
    // denied.
    Permission platform = Permission::notAsked;
    int asks = 0;
    NotificationSettingsViewModel model{
        notifications, [this]() -> Support::Task<Permission> { co_return platform; },
        [this]() -> Support::Task<void> {
            ++asks;
            platform = Permission::denied;
            co_return;
        }};
};

} // namespace

TEST_F(NotificationSettingsTest, StartsUnknownAndSetsNothingBeforeALoad)
{
    EXPECT_FALSE(model.settings());
    EXPECT_EQ(model.permission(), Permission::unknown);
    EXPECT_FALSE(model.failure());
    // With no settings loaded a switch has nothing to edit, so no call is sent.
    runSync(model.set([](NotificationSettings& s) { s.votes = true; }));
    EXPECT_TRUE(notifications->calls.isEmpty());
}

TEST_F(NotificationSettingsTest, AFailedLoadKeepsThePermissionItRead)
{
    auto task = model.load();
    notifications->settingsGates.back().fail(Offline());
    runSync(std::move(task));
    EXPECT_EQ(model.permission(), Permission::notAsked);
    EXPECT_FALSE(model.settings());
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't load your notification settings."));
}

TEST_F(NotificationSettingsTest, ASwitchChangesAtOnceAndIsPutBackWhenRefused)
{
    // The three booleans fill NotificationSettings in order; the expected values below show that
    // comments is the second.
    loadWith({true, true, true});
    QSignalSpy changed(&model, &NotificationSettingsViewModel::settingsChanged);
    auto refused = model.set([](NotificationSettings& s) { s.comments = false; });
    EXPECT_EQ(model.settings(), (NotificationSettings{true, false, true}));
    notifications->changes.back().fail(Offline());
    runSync(std::move(refused));
    EXPECT_EQ(model.settings(), (NotificationSettings{true, true, true}));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't save that."));
    // Two changes: the optimistic switch and the put-back after the refusal.
    EXPECT_EQ(changed.count(), 2);

    auto unchanged = model.set([](NotificationSettings&) {});
    notifications->changes.back().open();
    runSync(std::move(unchanged));
    EXPECT_EQ(notifications->updates.size(), 2) << "sent even when nothing changed";
    EXPECT_EQ(changed.count(), 2) << "and silent";
}

TEST_F(NotificationSettingsTest, AllowAsksThenReadsAgainWithoutReloading)
{
    loadWith({false, false, false});
    // allow requests the permission once and then reads it again, while the settings call stays at
    // the single one made by the load.
    runSync(model.allow());
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(model.permission(), Permission::denied);
    EXPECT_EQ(notifications->calls.count(QStringLiteral("settings")), 1);
}

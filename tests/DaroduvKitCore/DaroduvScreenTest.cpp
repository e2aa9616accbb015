/*
 * Exercises the attached DaroduvScreen property end to end. QML snippets are built in a real
 * window, and the kit is swapped in through the testing hook. Screen views are then read back from
 * the analytics reporter's queue. Each appearance of a named item should give one "$screen_view"
 * that carries the previous screen, and under automatic tracking an unnamed view is reported by
 * its type.
 */
#include "DaroduvKitCore/Daroduv.h"
#include "DaroduvKitCore/DaroduvScreen.h"
#include "DaroduvKitCore/ScreenTracking.h"
#include "KitFixture.h"
#include "Support/Kit/RunSync.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using namespace std::chrono_literals;
using TestKit::runSync;

namespace {

class DaroduvScreenTest : public KitTest::KitFixture {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, but the static initializer makes registerQmlTypes run only
        // once per process.
        static const bool registered = [] {
            registerQmlTypes();
            return true;
        }();
        Q_UNUSED(registered);
    }
    // Clearing the shared kit keeps one test's kit from tracking screens in the next test.
    void TearDown() override { detail::setSharedDaroduvForTesting(nullptr); }

    // The root item of `qml`, shown in the window.
    QQuickItem* show(const QByteArray& qml, const QUrl& url = QUrl())
    {
        QQmlComponent component(&engine);
        component.setData(qml, url);
        auto* root = qobject_cast<QQuickItem*>(component.create());
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root)
            return nullptr;
        // The window owns the root, and parenting it to the content item makes its visibility
        // follow the window's. Draining events lets the tracking react before the caller checks.
        root->setParent(&window);
        root->setParentItem(window.contentItem());
        window.show();
        TestKit::drainEvents();
        return root;
    }

    // Encodes each screen view as "screen<previous", so a first view with no previous screen reads
    // "Profile<".
    QStringList recordedScreens(const Daroduv& kit) const
    {
        QStringList screens;
        for (const DaroduvEvent& event : kit.analytics()->reporter()->queue()) {
            if (event.name == u"$screen_view")
                screens.append(*event.screen + QLatin1Char('<') + event.previousScreen.value_or(QString()));
        }
        return screens;
    }

    QQmlEngine engine;
    QQuickWindow window;
};

} // namespace

TEST_F(DaroduvScreenTest, RecordsTheNamedScreenOncePerAppearance)
{
    const QByteArray qml = R"(
import QtQuick
import DaroduvKit
Item {
    Item { objectName: "profile"; visible: false; DaroduvScreen.name: "Profile" }
    Item { objectName: "feed"; visible: false; DaroduvScreen.name: "Feed" }
})";
    // Without a configured kit nothing is recorded and nothing fails.
    QQuickItem* unconfigured = show(qml);
    ASSERT_TRUE(unconfigured);
    // No kit is shared yet, so this appearance must be ignored without failing.
    unconfigured->findChild<QQuickItem*>(QStringLiteral("profile"))->setVisible(true);
    TestKit::drainEvents();

    auto kit = startKit(configuration(Daroduv::StartPolicy::onDemand, QStringLiteral("alice")));
    detail::setSharedDaroduvForTesting(kit);
    QQuickItem* root = show(qml);
    auto* profile = root->findChild<QQuickItem*>(QStringLiteral("profile"));
    auto* feed = root->findChild<QQuickItem*>(QStringLiteral("feed"));
    // Both items start hidden, so building the tree records nothing.
    EXPECT_TRUE(recordedScreens(*kit).isEmpty());

    profile->setVisible(true);
    TestKit::drainEvents();
    profile->setX(10); // changes that are no appearance record nothing
    profile->setVisible(true);
    TestKit::drainEvents();
    clock->advance(2s);
    feed->setVisible(true);
    TestKit::drainEvents();
    clock->advance(2s);
    // Hiding and showing within one drain still counts as a new appearance, which gives
    // "Profile<Feed".
    profile->setVisible(false);
    profile->setVisible(true);
    TestKit::drainEvents();
    EXPECT_EQ(recordedScreens(*kit), (QStringList{"Profile<", "Feed<Profile", "Profile<Feed"}));

    // Hiding the parent hides the item: its next appearance counts again.
    clock->advance(2s);
    feed->setVisible(false);
    TestKit::drainEvents();
    // Feed becomes visible while its parent is hidden, so it only appears when the root is shown
    // again, which adds the fourth view.
    root->setVisible(false);
    feed->setVisible(true);
    root->setVisible(true);
    TestKit::drainEvents();
    EXPECT_EQ(recordedScreens(*kit).size(), 4);
    runSync(kit->analytics()->reporter()->persistNow());
}

TEST_F(DaroduvScreenTest, UnnamedViewsAreReportedByTypeUnderAutomaticTracking)
{
    // The view type lives in its own file beside main.qml, so the snippet's url lets the engine
    // resolve ProfileView.
    QFile view(folder.filePath(QStringLiteral("ProfileView.qml")));
    ASSERT_TRUE(view.open(QIODevice::WriteOnly));
    view.write("import QtQuick\nItem {}\n");
    view.close();

    Daroduv::Configuration made = configuration(Daroduv::StartPolicy::automatic, QStringLiteral("alice"));
    made.screenTracking = Daroduv::ScreenTracking::automatic;
    auto kit = startKit(made);
    detail::setSharedDaroduvForTesting(kit);
    ASSERT_TRUE(isAutomaticScreenTrackingInstalled());
    // The empty name leaves the item unnamed, so automatic tracking names it from its type:
    // ProfileView is recorded as "Profile".
    show(R"(
import QtQuick
import DaroduvKit
Item {
    ProfileView { DaroduvScreen.name: "" }
})",
         QUrl::fromLocalFile(folder.filePath(QStringLiteral("main.qml"))));
    EXPECT_EQ(recordedScreens(*kit), QStringList{"Profile<"});
    // The automatic start policy sends exactly one request to /config, and the test waits for it
    // before ending.
    ASSERT_TRUE(eventually([&] { return requestsTo("/config").size() == 1; }));
    runSync(kit->analytics()->reporter()->persistNow());
}

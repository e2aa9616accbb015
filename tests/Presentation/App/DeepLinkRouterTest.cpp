/*
 * Tests DeepLinkRouter, which holds one pending link until the tab that owns it takes it, and only
 * once. The latest link stays readable after it is taken. A newer link replaces the pending one,
 * while opening an equal link only raises the version. The tests also feed in links parsed from a
 * URL and from a push payload and check they reach their tabs.
 */
#include "Presentation/App/DeepLinkRouter.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using Domain::AppTab;
using Domain::DeepLink;
using Domain::SharedDestination;
using Presentation::DeepLinkRouter;

namespace {

// Turns a JSON object literal into the push payload that DeepLink::push reads.
Domain::PushPayload pushPayload(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(DeepLinkRouter, StartsEmptyAndAFreshRouterHandsOutNothing)
{
    DeepLinkRouter router;
    EXPECT_FALSE(router.pending());
    EXPECT_FALSE(router.latest());
    EXPECT_EQ(router.version(), 0);
    // A fresh router gives nothing to any tab.
    for (AppTab tab : Domain::allAppTabs())
        EXPECT_FALSE(router.take(tab));
}

TEST(DeepLinkRouter, ALinkWaitsUntilItsOwnTabTakesIt)
{
    // Shared by both shared-item cases; only the destination decides the owning tab.
    const QString itemId = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    // Expected owner tab per link kind. A shared item goes to create for a meme and to inbox for a
    // chat.
    const struct {
        DeepLink link;
        AppTab owner;
    } cases[] = {
        {DeepLink::chat(QStringLiteral("t1")), AppTab::inbox},
        {DeepLink::create(), AppTab::create},
        {DeepLink::shared(itemId, SharedDestination::meme), AppTab::create},
        {DeepLink::shared(itemId, SharedDestination::chat), AppTab::inbox},
        {DeepLink::profile(QStringLiteral("7")), AppTab::feed},
        {DeepLink::profileNamed(QStringLiteral("ann")), AppTab::feed},
        {DeepLink::achievementsEarned({1, 2}), AppTab::profile},
        {DeepLink::myProfile(), AppTab::profile},
        {DeepLink::featured(), AppTab::feed},
        {DeepLink::tag(3, std::nullopt), AppTab::feed},
    };
    for (const auto& c : cases) {
        DeepLinkRouter router;
        router.open(c.link);
        // Asking from a tab that isn't the owner must not consume the link.
        for (AppTab tab : Domain::allAppTabs()) {
            if (tab != c.owner)
                EXPECT_FALSE(router.take(tab)) << rawValue(tab);
        }
        EXPECT_EQ(router.pending(), c.link) << "still pending after the other tabs asked";
        EXPECT_EQ(router.take(c.owner), c.link);
        EXPECT_FALSE(router.take(c.owner)) << "taken once";
        EXPECT_EQ(router.latest(), c.link) << "the latest link stays after it was taken";
    }
}

TEST(DeepLinkRouter, ANewerLinkReplacesAnOlderOneAndAnEqualLinkOnlyMovesTheVersion)
{
    DeepLinkRouter router;
    QSignalSpy pending(&router, &DeepLinkRouter::pendingChanged);
    QSignalSpy latest(&router, &DeepLinkRouter::latestChanged);
    QSignalSpy version(&router, &DeepLinkRouter::versionChanged);

    // The second open replaces the chat link, so inbox gets nothing, and the version counts both
    // opens: 2.
    router.open(DeepLink::chat(QStringLiteral("old")));
    router.open(DeepLink::create());
    EXPECT_FALSE(router.take(AppTab::inbox)) << "the older link is gone";
    EXPECT_EQ(router.pending(), DeepLink::create());
    EXPECT_EQ(router.version(), 2);

    pending.clear();
    latest.clear();
    version.clear();
    // Opening an equal link raises the version to 3 and emits only versionChanged.
    router.open(DeepLink::create());
    EXPECT_EQ(router.version(), 3);
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(pending.count(), 0);
    EXPECT_EQ(latest.count(), 0);
}

TEST(DeepLinkRouter, LinksFromUrlsAndPushesArriveAtTheirTabs)
{
    DeepLinkRouter router;
    // The URL is parsed against AppWeb; its chat path becomes a chat link with id "abc".
    const auto fromUrl = DeepLink::url(QUrl(QStringLiteral("daduzed://chat/abc")), Domain::AppWeb());
    ASSERT_TRUE(fromUrl);
    router.open(*fromUrl);
    EXPECT_EQ(router.take(AppTab::inbox), DeepLink::chat(QStringLiteral("abc")));

    // This payload is expected to become chat "t9" for the inbox, not the feed. Across both opens
    // the version reaches 2.
    const auto fromPush = DeepLink::push(pushPayload(R"({"type": 8, "content_id": "t9"})"));
    ASSERT_TRUE(fromPush);
    router.open(*fromPush);
    EXPECT_FALSE(router.take(AppTab::feed));
    EXPECT_EQ(router.take(AppTab::inbox), DeepLink::chat(QStringLiteral("t9")));
    EXPECT_EQ(router.version(), 2);
}

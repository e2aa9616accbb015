/*
 * Checks the feed screen's plain value types. Feed tabs round-trip through their raw strings, and
 * only exact raw values parse. The featured tab has no server feed kind. FeedList and
 * FeaturedStatus equality notices every field, down to a like count inside a nested drop's meme.
 */
#include "Presentation/Feed/FeedList.h"
#include "Presentation/Feed/FeedTab.h"

#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using namespace Presentation;

TEST(FeedValues, TabsReadOnlyTheirExactRawValues)
{
    EXPECT_EQ(allFeedTabs(), (QList<FeedTab>{FeedTab::popular, FeedTab::newest, FeedTab::following, FeedTab::featured}));
    for (FeedTab tab : allFeedTabs())
        EXPECT_EQ(feedTab(rawValue(tab)), tab);
    EXPECT_EQ(rawValue(FeedTab::newest), QStringLiteral("new"));
    EXPECT_EQ(feedTab(u"featured"), FeedTab::featured);
    EXPECT_FALSE(feedKind(FeedTab::featured));
    EXPECT_EQ(feedKind(FeedTab::newest), Domain::FeedKind::newest);
    // Different case, a leading space and the empty string all fail to parse.
    for (const char* text : {"Popular", "NEW", "", " following"})
        EXPECT_FALSE(feedTab(QString::fromUtf8(text))) << text;
}

TEST(FeedValues, ListsAndFeaturedStatusCompareEveryField)
{
    EXPECT_TRUE(FeedList().memes().isEmpty());
    FeedList failed;
    // memes() is empty for a failed list as well as for a default one.
    failed.state = LoadState<QList<Domain::FeedMeme>>::failed();
    EXPECT_TRUE(failed.memes().isEmpty());

    FeedList counted;
    counted.newCount = 2;
    EXPECT_NE(counted, FeedList());
    FeedList readyButEmpty;
    readyButEmpty.state = LoadState<QList<Domain::FeedMeme>>::ready({});
    FeedList empty;
    empty.state = LoadState<QList<Domain::FeedMeme>>::empty();
    // A ready state with an empty list and the empty state compare unequal, so equality looks at
    // the state kind and not only at the memes.
    EXPECT_NE(readyButEmpty, empty);

    FeaturedStatus status;
    status.lastDrop = Domain::FeaturedDigest{QStringLiteral("d1"), {FeedFakes::meme("1")}};
    FeaturedStatus other = status;
    other.lastDrop->memes[0].counts.likes = 1;
    EXPECT_NE(status, other);
}

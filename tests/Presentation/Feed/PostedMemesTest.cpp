/*
 * Tests the store of memes the user posted. The store looks each reported id up through a fake
 * memes service and pins the found memes on top of server feed lists. The fixture seeds the fake
 * with p1, p2 and a private meme, and a test clock lets the pinning test age the posts. One test
 * follows the version counter and memesChanged signal across duplicate, empty, unknown and failing
 * reports. The other checks which tabs pin, how server duplicates are merged, and the one-hour
 * cutoff on the popular tab.
 */
#include "Presentation/Feed/PostedMemes.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace FeedFakes;
using namespace std::chrono_literals;
using Domain::FeedMeme;
using Presentation::FeedTab;
using Presentation::PostedMemes;
using TestKit::runSync;

namespace {

class PostedMemesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& id : {"p1", "p2", "secret"})
            lookup->known.insert(id, meme(id));
        // The private meme is posted in the pinning test but never shows up in the pinned lists
        // there.
        lookup->known["secret"].isPrivate = true;
    }

    std::shared_ptr<FakeMemes> lookup = std::make_shared<FakeMemes>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // Declared after lookup and clock, so both exist before posts is constructed.
    PostedMemes posts{lookup, clock};
};

} // namespace

TEST_F(PostedMemesTest, ReportsKeepFoundPostsNewestFirstAndAlwaysAdvanceTheVersion)
{
    QSignalSpy kept(&posts, &PostedMemes::memesChanged);
    runSync(posts.posted(QStringLiteral("p1")));
    runSync(posts.posted(QStringLiteral("p2")));
    EXPECT_EQ(ids(posts.memes()), (QStringList{"p2", "p1"}));
    EXPECT_EQ(posts.version(), 2);
    EXPECT_EQ(kept.count(), 2);

    runSync(posts.posted(QStringLiteral("p1")));
    EXPECT_EQ(posts.version(), 2) << "a post already kept changes nothing";
    // A report with no id still bumps the version, from 2 to 3.
    runSync(posts.posted(std::nullopt));
    EXPECT_EQ(posts.version(), 3);
    runSync(posts.posted(QStringLiteral("unknown")));
    lookup->fail("meme", Offline());
    runSync(posts.posted(QStringLiteral("p3")));
    // The unknown id and the failing lookup each bump the version, 3 to 5, and neither adds a
    // meme.
    EXPECT_EQ(posts.version(), 5);
    EXPECT_EQ(posts.memes().size(), 2);
    // The repeated p1 and the nullopt report made no lookup call.
    EXPECT_EQ(lookup->calls, (QStringList{"meme p1", "meme p2", "meme unknown", "meme p3"}));
}

TEST_F(PostedMemesTest, OwnPostsArePinnedOncePerTabRules)
{
    // The server list holds p1 twice, with 42 and 7 likes, so pinning has to collapse both copies
    // into one.
    const QList<FeedMeme> server{meme("s1"), meme("p1", 42), meme("s2"), meme("p1", 7)};
    EXPECT_EQ(posts.onTop(server, FeedTab::newest), server) << "nothing posted yet";

    runSync(posts.posted(QStringLiteral("p1")));
    // p1 is posted ten minutes before p2, which makes p1 the older post for the popular-tab cutoff
    // below.
    clock->advance(10min);
    runSync(posts.posted(QStringLiteral("p2")));
    runSync(posts.posted(QStringLiteral("secret")));

    const QList<FeedMeme> onNew = posts.onTop(server, FeedTab::newest);
    EXPECT_EQ(ids(onNew), (QStringList{"p2", "p1", "s1", "s2"}));
    EXPECT_EQ(onNew[1].counts.likes, 42) << "the server's first copy, with its fresher counts";
    // With an empty server list the pinned posts still come from the kept memes, newest first.
    EXPECT_EQ(ids(posts.onTop({}, FeedTab::newest)), (QStringList{"p2", "p1"}));
    // Following and featured tabs return the server list untouched.
    EXPECT_EQ(posts.onTop(server, FeedTab::following), server);
    EXPECT_EQ(posts.onTop(server, FeedTab::featured), server);

    clock->advance(49min); // p1 is 59 minutes old
    EXPECT_EQ(ids(posts.onTop({}, FeedTab::popular)), (QStringList{"p2", "p1"}));
    clock->advance(1min); // exactly one hour
    // At 60 minutes p1 drops off popular, so an age of exactly one hour is already out; newest
    // still pins it.
    EXPECT_EQ(ids(posts.onTop({}, FeedTab::popular)), (QStringList{"p2"}));
    EXPECT_EQ(ids(posts.onTop({}, FeedTab::newest)), (QStringList{"p2", "p1"}));
}

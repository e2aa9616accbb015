/*
 * Tests MemeEdits, the overlay that records local updates and removals of memes and applies them
 * to any page. apply drops removed memes and swaps in updated copies without ever adding one, and
 * current gives the shown copy of a single meme. loaded merges a fresh server page into the copies
 * already tracked, keeping the viewer's own vote and adjusting the counts around it.
 */
#include "Presentation/Feed/MemeEdits.h"

#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Domain::FeedMeme;
using Domain::VoteChoice;
using FeedFakes::ids;
using FeedFakes::meme;
using Presentation::MemeEdits;

namespace {

// Returns a copy of base with the viewer's vote and its like and dislike counts set.
FeedMeme voted(FeedMeme base, std::optional<VoteChoice> vote, qint64 likes, qint64 dislikes = 0)
{
    base.yourVote = vote;
    base.counts.likes = likes;
    base.counts.dislikes = dislikes;
    return base;
}

} // namespace

TEST(MemeEdits, ApplyHidesGoneMemesAndShowsTheNewestCopiesInOrder)
{
    MemeEdits edits;
    const QList<FeedMeme> page{meme("a"), meme("b"), meme("c")};
    EXPECT_TRUE(edits.apply({}).isEmpty());
    EXPECT_EQ(edits.apply(page), page);

    // meme("c", 9) differs from the listed c, so apply must put the updated copy in c's place.
    FeedMeme changed = meme("c", 9);
    edits.update(changed);
    edits.remove(QStringLiteral("a"));
    const QList<FeedMeme> shown = edits.apply(page);
    EXPECT_EQ(ids(shown), (QStringList{"b", "c"}));
    EXPECT_EQ(shown[1], changed);
    EXPECT_EQ(ids(edits.apply({meme("x")})), QStringList{"x"}) << "nothing is added for memes the list lacks";

    // Removed memes stay hidden, even when updated afterwards or never listed before.
    edits.update(meme("a", 3));
    edits.remove(QStringLiteral("never-listed"));
    EXPECT_FALSE(edits.current(meme("a")));
    EXPECT_EQ(ids(edits.apply({meme("never-listed"), meme("a"), meme("b")})), (QStringList{"b"}));
    EXPECT_EQ(edits.current(meme("b")), meme("b"));
    EXPECT_EQ(edits.current(meme("c")), changed);
}

TEST(MemeEdits, EveryOperationNotifiesWhatItChanges)
{
    MemeEdits edits;
    QSignalSpy latest(&edits, &MemeEdits::latestChanged);
    QSignalSpy gone(&edits, &MemeEdits::goneChanged);
    edits.update(meme("a"));
    edits.update(meme("a"));
    // Each update notifies even when the copy is unchanged. A remove notifies both gone and
    // latest, even for an id never seen.
    EXPECT_EQ(latest.count(), 2);
    edits.remove(QStringLiteral("z"));
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(latest.count(), 3);
    edits.loaded({meme("untracked")});
    EXPECT_EQ(latest.count(), 3) << "memes never changed here are not tracked";
    EXPECT_FALSE(edits.latest().contains("untracked"));
}

TEST(MemeEdits, AServerCopyWinsExceptForTheViewersOwnVote)
{
    // The server's copy is taken, then the local vote replaces the server's: the server vote's
    // count is taken off and the local one's added. Example: server down with 10 likes and 3
    // dislikes, local up, stores 11 and 2. Likes stay at zero rather than going negative.
    const struct {
        const char* name;
        FeedMeme local;
        FeedMeme server;
        FeedMeme stored;
    } cases[] = {
        {"local up, server none", voted(meme("m"), VoteChoice::up, 10), voted(meme("m"), std::nullopt, 10),
         voted(meme("m"), VoteChoice::up, 11)},
        {"local up, server down", voted(meme("m"), VoteChoice::up, 0), voted(meme("m"), VoteChoice::down, 10, 3),
         voted(meme("m"), VoteChoice::up, 11, 2)},
        {"local none, server up", voted(meme("m"), std::nullopt, 0), voted(meme("m"), VoteChoice::up, 10),
         voted(meme("m"), std::nullopt, 9)},
        {"local down, server up with 0 likes", voted(meme("m"), VoteChoice::down, 0),
         voted(meme("m"), VoteChoice::up, 0, 4), voted(meme("m"), VoteChoice::down, 0, 5)},
    };
    for (const auto& each : cases) {
        MemeEdits edits;
        edits.update(each.local);
        edits.loaded({each.server});
        EXPECT_EQ(edits.latest().value("m"), each.stored) << each.name;
    }

    // Agreeing votes: the server's counts replace the local ones, comments and impressions included.
    MemeEdits edits;
    edits.update(voted(meme("m"), VoteChoice::up, 5));
    FeedMeme server = voted(meme("m"), VoteChoice::up, 7);
    server.counts.comments = 4;
    server.counts.impressions = 99;
    server.caption = QStringLiteral("fresh");
    edits.loaded({server});
    EXPECT_EQ(edits.latest().value("m"), server);

    // A gone meme stays hidden after a fresh page.
    edits.remove(QStringLiteral("m"));
    edits.loaded({server});
    EXPECT_TRUE(edits.apply({server}).isEmpty());
}

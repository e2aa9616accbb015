/*
 * Tests the feed value types. It checks how moving a vote shifts like and dislike counts for every
 * pair of old and new votes, and that the counter taken back is floored at zero. It also checks
 * the exact raw texts of feed kinds, which kinds are chronological, which tags show as chips next
 * to a caption, and a meme's share URL and equality.
 */
#include "Domain/Feed/FeedKind.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Feed/MemeCounts.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

// Names a vote for the scoped trace of each row.
std::string feedVoteName(std::optional<VoteChoice> vote)
{
    if (!vote)
        return "none";
    return *vote == VoteChoice::up ? "up" : "down";
}

FeedMeme taggedMeme(QList<MemeTag> tags, std::optional<QString> caption)
{
    FeedMeme meme;
    meme.id = QStringLiteral("42");
    meme.tags = std::move(tags);
    meme.caption = std::move(caption);
    return meme;
}

} // namespace

TEST(MemeCounts, MovingAVoteCoversEveryPairOfOldAndNewVote)
{
    using V = VoteChoice;
    struct Case {
        std::optional<V> from, to;
        qint64 likes, dislikes;
    };
    // From 5 likes and 3 dislikes.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 5, 3}, {std::nullopt, V::up, 6, 3}, {std::nullopt, V::down, 5, 4},
        {V::up, std::nullopt, 4, 3},        {V::up, V::up, 5, 3},        {V::up, V::down, 4, 4},
        {V::down, std::nullopt, 5, 2},      {V::down, V::up, 6, 2},      {V::down, V::down, 5, 3},
    };
    // Fields are likes, dislikes, comments and impressions. Moving a vote must leave the last two
    // at 11 and 99.
    const MemeCounts start{5, 3, 11, 99};
    for (const Case& c : cases) {
        SCOPED_TRACE(feedVoteName(c.from) + " -> " + feedVoteName(c.to));
        const MemeCounts moved = start.movingVote(c.from, c.to);
        EXPECT_EQ(moved.likes, c.likes);
        EXPECT_EQ(moved.dislikes, c.dislikes);
        EXPECT_EQ(moved.comments, 11);
        EXPECT_EQ(moved.impressions, 99);
    }
}

TEST(MemeCounts, TakingBackAVoteNeverLeavesACounterBelowZero)
{
    using V = VoteChoice;
    // Taking back a like from 0 leaves likes at 0 while the dislike is still added.
    EXPECT_EQ((MemeCounts{0, 0, 0, 0}.movingVote(V::up, V::down)), (MemeCounts{0, 1, 0, 0}));
    // Taking back a like from -3 gives 0, not -4.
    EXPECT_EQ((MemeCounts{-3, 0, 0, 0}.movingVote(V::up, std::nullopt)), (MemeCounts{0, 0, 0, 0}));
    // Dislikes at -2 are floored to 0 and likes rise to 1.
    EXPECT_EQ((MemeCounts{0, -2, 0, 0}.movingVote(V::down, V::up)), (MemeCounts{1, 0, 0, 0}));
    // Only the counter taken back is floored.
    EXPECT_EQ((MemeCounts{-3, -3, 0, 0}.movingVote(std::nullopt, std::nullopt)), (MemeCounts{-3, -3, 0, 0}));
    // score is likes minus dislikes: 3 - 5 = -2.
    EXPECT_EQ((MemeCounts{3, 5, 0, 0}.score()), -2);
}

TEST(FeedKind, RawTextsAreExact)
{
    EXPECT_EQ(feedKind(u"popular"), FeedKind::popular);
    // The raw text for newest is "new". Matching is case sensitive, and the empty text is no kind.
    EXPECT_EQ(feedKind(u"new"), FeedKind::newest);
    EXPECT_EQ(feedKind(u"following"), FeedKind::following);
    EXPECT_EQ(feedKind(u"Popular"), std::nullopt);
    EXPECT_EQ(feedKind(u""), std::nullopt);
    EXPECT_FALSE(isChronological(FeedKind::popular));
    EXPECT_TRUE(isChronological(FeedKind::newest));
    EXPECT_TRUE(isChronological(FeedKind::following));
}

TEST(FeedMeme, ChipTagsLeaveOutCaptionHashtagsAndRepeatedKeys)
{
    const MemeTag cats{1, QStringLiteral("#Cats")};
    const MemeTag dogs{2, QStringLiteral("dogs")};
    const MemeTag catsAgain{3, QStringLiteral("cats")};
    const MemeTag doubleHash{4, QStringLiteral("##memes")};

    // "#Cats" and "cats" share one key once a "#" is dropped and case is ignored, so the later one
    // is a repeat. "dogs" is left out because the caption holds "#DOGS".
    EXPECT_EQ(taggedMeme({cats, dogs, catsAgain}, QStringLiteral("my #DOGS")).chipTags(), QList<MemeTag>{cats});
    EXPECT_EQ(taggedMeme({cats, dogs, catsAgain}, std::nullopt).chipTags(), (QList<MemeTag>{cats, dogs}));
    // One "#" is removed from a tag's key, and a caption hashtag holds no "#".
    EXPECT_EQ(taggedMeme({doubleHash}, QStringLiteral("#memes")).chipTags(), QList<MemeTag>{doubleHash});
}

TEST(FeedMeme, WebURLIsTheSharePageAndValuesDifferByAnyField)
{
    const AppWeb web(QStringLiteral("share.example.test"), QStringLiteral("app.example.test"),
                     QStringLiteral("old.example.test"));
    FeedMeme meme = taggedMeme({}, std::nullopt);
    // The share URL uses the first host and the path "/view/" plus the meme id.
    EXPECT_EQ(meme.webURL(web), QUrl(QStringLiteral("https://share.example.test/view/42")));

    FeedMeme counted = meme;
    counted.counts.likes = 1;
    // Equality compares every field, counts included.
    EXPECT_NE(meme, counted);
}

} // namespace Domain

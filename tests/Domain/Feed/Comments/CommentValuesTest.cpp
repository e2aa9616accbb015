/*
 * Checks the comment value types with plain values and no repository or async calls. It covers how
 * a comment's vote tally changes when the viewer taps up or down, and how a comment's thread comes
 * from its own id or its parent's. It also covers when a draft may be posted.
 */
#include "Domain/Feed/Comments/CommentDraft.h"
#include "Domain/Feed/Comments/MemeComment.h"

#include <gtest/gtest.h>

namespace Domain {

TEST(MemeCommentVotes, ChoosingFollowsTheTapTableAndIsNotClamped)
{
    using V = VoteChoice;
    using Votes = MemeComment::Votes;
    struct Case {
        Votes from;
        V choice;
        Votes to;
    };
    // Tapping the vote already held takes it back: 4 up with V::up, tapped up, gives 3 and no
    // vote. Tapping the other choice moves it across: 4,1 up, tapped down, gives 3,2.
    const Case cases[] = {
        {{3, 1, std::nullopt}, V::up, {4, 1, V::up}},
        {{4, 1, V::up}, V::up, {3, 1, std::nullopt}},
        {{4, 1, V::up}, V::down, {3, 2, V::down}},
        {{2, 2, V::down}, V::up, {3, 1, V::up}},
        {{0, 0, std::nullopt}, V::down, {0, 1, V::down}},
        // Counts that disagree with the viewer's vote go below zero.
        {{0, 0, V::down}, V::down, {0, -1, std::nullopt}},
        {{0, 0, V::up}, V::down, {-1, 1, V::down}},
    };
    for (const Case& c : cases) {
        // The trace prints the starting counts so a failing row can be told apart from the others.
        SCOPED_TRACE(testing::Message() << c.from.up << "," << c.from.down);
        // choosing is called on a const value and returns the new tally, leaving `from` as it was.
        const Votes chosen = c.from.choosing(c.choice);
        EXPECT_EQ(chosen.up, c.to.up);
        EXPECT_EQ(chosen.down, c.to.down);
        EXPECT_EQ(chosen.yours, c.to.yours);
    }
    // score is up minus down: 3 - 5 = -2.
    EXPECT_EQ((Votes{3, 5, std::nullopt}.score()), -2);
}

TEST(MemeComment, ThreadOfATopLevelCommentAndOfAReply)
{
    MemeComment top;
    top.id = QStringLiteral("10");
    EXPECT_EQ(top.threadId(), QStringLiteral("10"));
    EXPECT_FALSE(top.isReply());

    // The reply starts as a copy of the top comment. Its thread is the parent's id "10", not its
    // own "11".
    MemeComment reply = top;
    reply.id = QStringLiteral("11");
    reply.parentId = QStringLiteral("10");
    EXPECT_EQ(reply.threadId(), QStringLiteral("10"));
    EXPECT_TRUE(reply.isReply());
}

TEST(CommentDraft, APictureAloneMayBePostedBlankTextMayNot)
{
    // Spaces, a newline and a tab alone count as blank text.
    CommentDraft blank{QStringLiteral("  \n\t "), std::nullopt, std::nullopt};
    EXPECT_FALSE(blank.canPost());

    CommentDraft withGif = blank;
    // Any attachment lets a draft with blank text be posted, whether a GIF link or photo bytes.
    withGif.attachment = CommentDraft::Gif{QUrl(QStringLiteral("https://gifs.test/a.gif"))};
    EXPECT_TRUE(withGif.canPost());

    CommentDraft withPhoto = blank;
    withPhoto.attachment = CommentDraft::Photo{QByteArray("\xFF\xD8", 2)};
    EXPECT_TRUE(withPhoto.canPost());

    EXPECT_TRUE((CommentDraft{QStringLiteral("a"), std::nullopt, std::nullopt}.canPost()));
    // Leading space, the U+2003 wide space and trailing space and newline are cut. The inner
    // double space and newline stay.
    EXPECT_EQ((CommentDraft{QStringLiteral(" \u2003so  it\n goes \n"), std::nullopt, std::nullopt}.trimmedText()),
              QStringLiteral("so  it\n goes"));
}

} // namespace Domain

/*
 * Drives the comment use cases against a recording repository, a stub session and a recording push
 * sender, checking the rules they add on top of storage: which comments listings hide, when
 * posting is refused before anything is sent, how text, photo, mentions and parent are put
 * together, that notifications go out only after the server accepts a post and never fail it, how
 * votes toggle, who may delete and what a deletion returns, and how the mute state meets failure
 * and cancellation. Each test builds its own CommentFixture, so recorded calls and flags do not
 * carry over.
 */
#include "Domain/Feed/Comments/CommentActionError.h"
#include "Domain/Feed/Comments/CommentUseCases.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

// Makes a comment on meme m1 with the given id and optional parent; every other field keeps its
// default.
MemeComment commentNamed(QString id, std::optional<QString> parent = std::nullopt)
{
    MemeComment comment;
    comment.id = std::move(id);
    comment.memeId = QStringLiteral("m1");
    comment.parentId = std::move(parent);
    return comment;
}

// The reply count is what decides whether a deleted comment is still listed and what a deletion
// returns.
MemeComment withReplies(MemeComment comment, qint64 count)
{
    comment.replies.count = count;
    return comment;
}

MemeComment deleted(MemeComment comment)
{
    comment.isDeleted = true;
    return comment;
}

// Reduces comments to their ids in order for short list comparisons.
QStringList idsOf(const QList<MemeComment>& comments)
{
    QStringList ids;
    for (const MemeComment& comment : comments)
        ids << comment.id;
    return ids;
}

// One recorded call to add, kept whole so tests can check exactly what the use cases sent,
// including the parent.
struct AddCall {
    QString text;
    std::optional<QByteArray> photo;
    QMap<QString, QString> mentions;
    QString memeId;
    std::optional<QString> parentId;
};

// Listings return every comment in listed whatever the meme or cursor, so any hiding the tests see
// comes from the use cases; calls and added keep requests in order, and the public flags switch
// failures on.
class RecordingComments final : public CommentRepository {
public:
    QList<MemeComment> listed;
    QSet<QString> reported;
    QStringList calls;
    QList<AddCall> added;
    // When set, `add` waits for the test to answer.
    TestKit::Gate<void>* addGate = nullptr;
    // add throws after recording the call, so a refused post still shows up in added.
    bool addFails = false;
    // What deleteComment answers with; none stands for the server returning no comment.
    std::optional<MemeComment> afterDeletion;
    // notificationsMuted checks the cancellation flag before this one, and answers true only when
    // neither is set.
    bool mutedFails = false;
    bool mutedCancelled = false;

    Support::Task<CommentPage> comments(QString memeId, std::optional<QString> olderThan) override
    {
        // Records the meme and the cursor, with - standing for no cursor.
        calls << "comments " + memeId + " " + olderThan.value_or(QStringLiteral("-"));
        co_return CommentPage{listed, true, true};
    }
    Support::Task<QList<MemeComment>> commentsNewerThan(QString memeId, QString newerThan) override
    {
        calls << "newer " + memeId + " " + newerThan;
        co_return QList<MemeComment>(listed);
    }
    // Looks the id up in listed and records no call, so single-comment fetches leave calls
    // unchanged.
    Support::Task<std::optional<MemeComment>> comment(QString id, QString) override
    {
        for (const MemeComment& comment : listed) {
            if (comment.id == id)
                co_return comment;
        }
        co_return std::nullopt;
    }
    Support::Task<QList<MemeComment>> replies(QString threadId) override
    {
        calls << "replies " + threadId;
        co_return QList<MemeComment>(listed);
    }
    Support::Task<MemeComment> add(QString text, std::optional<QByteArray> photo, QMap<QString, QString> mentions,
                                   QString memeId, std::optional<QString> parentId) override
    {
        // Recorded before waiting on the gate, so a test sees the call while the server's answer
        // is still held back.
        added.append({text, photo, mentions, memeId, parentId});
        if (addGate)
            co_await addGate->wait();
        if (addFails)
            throw Support::Error(QStringLiteral("refused"));
        MemeComment created = commentNamed(QStringLiteral("new"));
        created.text = text;
        co_return created; // the server's answer carries no parent
    }
    Support::Task<std::optional<MemeComment>> deleteComment(QString commentId, QString, bool isReply) override
    {
        // The deletion test below expects a reply to show as 1 here.
        calls << QStringLiteral("delete %1 %2").arg(commentId).arg(isReply);
        co_return std::optional<MemeComment>(afterDeletion);
    }
    Support::Task<void> vote(VoteChoice choice, QString commentId) override
    {
        calls << QStringLiteral("vote %1 %2").arg(choice == VoteChoice::up ? "up" : "down", commentId);
        co_return;
    }
    Support::Task<void> removeVote(QString commentId) override
    {
        calls << "removeVote " + commentId;
        co_return;
    }
    Support::Task<bool> notificationsMuted(QString) override
    {
        if (mutedCancelled)
            throw Support::CancellationError();
        if (mutedFails)
            throw Support::Error(QStringLiteral("offline"));
        co_return true;
    }
    Support::Task<void> setNotificationsMuted(bool, QString) override { co_return; }
    Support::Task<QSet<QString>> reportedCommentIds() override { co_return QSet<QString>(reported); }
    // reported is what the listings filter by, so a report hides the comment from every later
    // listing.
    Support::Task<void> report(QString commentId) override
    {
        reported.insert(commentId);
        co_return;
    }
};

// The use cases share the very repository, session and pushes the test inspects; the meme is m1,
// owned by owner.
struct CommentFixture {
    std::shared_ptr<RecordingComments> repository = std::make_shared<RecordingComments>();
    std::shared_ptr<FeedTesting::StubSession> session = std::make_shared<FeedTesting::StubSession>();
    std::shared_ptr<FeedTesting::RecordingPushes> pushes = std::make_shared<FeedTesting::RecordingPushes>();
    CommentUseCasesImpl useCases{repository, session, pushes};
    FeedMeme meme = FeedTesting::memeBy(QStringLiteral("m1"), FeedTesting::person(QStringLiteral("owner")));
};

// A draft is text, an optional gif or photo attachment, and the optional comment being replied to.
CommentDraft draftOf(QString text, std::optional<CommentDraft::Attachment> attachment = std::nullopt,
                     std::optional<MemeComment> replyingTo = std::nullopt)
{
    return CommentDraft{std::move(text), std::move(attachment), std::move(replyingTo)};
}

} // namespace

// Listings drop comments the viewer has reported and deleted ones without replies, keeping deleted
// ones that still have replies; the page's flags pass through untouched.
TEST(CommentUseCases, ListingsHideReportedCommentsAndDeletedOnesWithoutReplies)
{
    CommentFixture f;
    f.repository->listed = {commentNamed("1"), commentNamed("2"), deleted(commentNamed("3")),
                            deleted(withReplies(commentNamed("4"), 2)), commentNamed("5")};
    f.repository->reported = {QStringLiteral("2")};
    const QStringList shown{"1", "4", "5"};

    const CommentPage latest = TestKit::runSync(f.useCases.latest(f.meme));
    EXPECT_EQ(idsOf(latest.comments), shown);
    EXPECT_TRUE(latest.hasOlder);
    EXPECT_TRUE(latest.viewerHasCommented);
    EXPECT_EQ(idsOf(TestKit::runSync(f.useCases.older(commentNamed("9"), f.meme)).comments), shown);
    EXPECT_EQ(idsOf(TestKit::runSync(f.useCases.newer(commentNamed("0"), f.meme))), shown);
    // The replies of a reply are its whole thread's.
    EXPECT_EQ(idsOf(TestKit::runSync(f.useCases.replies(commentNamed("7", QStringLiteral("4"))))), shown);
    // Older pages pass the given comment's id as cursor, newer ones likewise, and replies ask for
    // the thread id 4 rather than the reply's own 7.
    EXPECT_EQ(f.repository->calls,
              (QStringList{"comments m1 -", "comments m1 9", "newer m1 0", "replies 4"}));

    // A single fetch applies the same hiding: reported 2 and the childless deleted 3 both give
    // none.
    EXPECT_TRUE(TestKit::runSync(f.useCases.comment(QStringLiteral("1"), f.meme)).has_value());
    EXPECT_FALSE(TestKit::runSync(f.useCases.comment(QStringLiteral("2"), f.meme)).has_value());
    EXPECT_FALSE(TestKit::runSync(f.useCases.comment(QStringLiteral("3"), f.meme)).has_value());

    // Reporting hides the comment from then on.
    TestKit::runSync(f.useCases.report(commentNamed("5")));
    EXPECT_EQ(idsOf(TestKit::runSync(f.useCases.latest(f.meme)).comments), (QStringList{"1", "4"}));
}

// Closed comments are checked before emptiness, since the blank draft on the closed meme reports
// commentsOff; neither refusal reaches the repository or sends a push.
TEST(CommentUseCases, PostingIsRefusedBeforeAnythingIsSent)
{
    CommentFixture f;
    FeedMeme closed = f.meme;
    closed.commentsDisabled = true;
    using Kind = CommentActionError::Kind;
    EXPECT_EQ(AccountsTesting::kindOf<CommentActionError>(f.useCases.post(draftOf("   "), closed, {})), Kind::commentsOff);
    EXPECT_EQ(AccountsTesting::kindOf<CommentActionError>(f.useCases.post(draftOf(" \n "), f.meme, {})), Kind::empty);
    EXPECT_TRUE(f.repository->added.isEmpty());
    // Pending events are drained first, so a push queued to run later would still be seen.
    TestKit::drainEvents();
    EXPECT_TRUE(f.pushes->sent.isEmpty());
}

// A gif is appended to the trimmed text after a space, or stands alone for empty text, and is
// never sent as a photo; a photo goes as bytes with the text unchanged. Each @name maps to the
// first offered person whose name matches ignoring case, keyed by that person's spelling, so ann
// and Ann give only 20; unmatched names are dropped.
TEST(CommentUseCases, PostedTextCarriesTheGifAndMentionsMatchOfferedPeople)
{
    CommentFixture f;
    const QUrl gif(QStringLiteral("https://gifs.test/a.gif"));
    // Ids first, then names; the third person has no name to match.
    const QList<Account> people{FeedTesting::person("20", QStringLiteral("ann")),
                                FeedTesting::person("21", QStringLiteral("Ann")), FeedTesting::person("22")};

    TestKit::runSync(f.useCases.post(draftOf(" lol ", CommentDraft::Gif{gif}), f.meme, people));
    TestKit::runSync(f.useCases.post(draftOf("", CommentDraft::Gif{gif}), f.meme, people));
    TestKit::runSync(f.useCases.post(draftOf("look", CommentDraft::Photo{QByteArray("jpg")}), f.meme, people));
    TestKit::runSync(f.useCases.post(draftOf("@Ann @ANN and @nobody"), f.meme, people));

    ASSERT_EQ(f.repository->added.size(), 4);
    EXPECT_EQ(f.repository->added[0].text, QStringLiteral("lol https://gifs.test/a.gif"));
    EXPECT_EQ(f.repository->added[0].photo, std::nullopt);
    EXPECT_EQ(f.repository->added[1].text, QStringLiteral("https://gifs.test/a.gif"));
    EXPECT_EQ(f.repository->added[2].text, QStringLiteral("look"));
    EXPECT_EQ(f.repository->added[2].photo, QByteArray("jpg"));
    EXPECT_EQ(f.repository->added[3].mentions, (QMap<QString, QString>{{QStringLiteral("ann"), QStringLiteral("20")}}));
    EXPECT_EQ(f.repository->added[3].memeId, QStringLiteral("m1"));
    EXPECT_EQ(f.repository->added[3].parentId, std::nullopt);
}

// Both posts wait at the server gate: their adds are recorded yet no push goes out until the gate
// opens and each post completes.
TEST(CommentUseCases, NotificationsAreAskedForOnlyAfterTheServerAcceptedThePost)
{
    CommentFixture f;
    TestKit::Gate<void> serverAnswer;
    f.repository->addGate = &serverAnswer;
    const MemeComment reply = commentNamed("8", QStringLiteral("4"));

    auto posting = f.useCases.post(draftOf("hi @bob"), f.meme, {FeedTesting::person("30", QStringLiteral("bob"))});
    auto replying = f.useCases.post(draftOf("me too", std::nullopt, reply), f.meme, {});
    TestKit::drainEvents();
    EXPECT_EQ(f.repository->added.size(), 2);
    EXPECT_TRUE(f.pushes->sent.isEmpty());

    serverAnswer.open();
    const MemeComment posted = TestKit::runSync(std::move(posting));
    const MemeComment replied = TestKit::runSync(std::move(replying));
    TestKit::drainEvents();
    EXPECT_EQ(posted.parentId, std::nullopt);
    // A reply to a reply goes under the thread's top-level comment, even when the server's answer forgets it.
    EXPECT_EQ(f.repository->added[1].parentId, QStringLiteral("4"));
    EXPECT_EQ(replied.parentId, QStringLiteral("4"));
    const QMap<QString, QString> bob{{QStringLiteral("bob"), QStringLiteral("30")}};
    // A post asks for a comment notification with its mentions; a reply asks for a reply
    // notification naming the thread first.
    EXPECT_EQ(f.pushes->sent,
              (QList<NotificationRequest>{
                  {NotificationRequest::Comment{QStringLiteral("m1"), QStringLiteral("hi @bob"), bob}},
                  {NotificationRequest::Reply{QStringLiteral("4"), QStringLiteral("m1"), QStringLiteral("me too"), {}}},
              }));
}

// A failed add rethrows the repository's error and asks for no push; a refusing push sender still
// gets the request, yet the post returns normally.
TEST(CommentUseCases, AFailedPostAsksForNoNotificationAndAFailedNotificationNeverFailsThePost)
{
    CommentFixture f;
    f.repository->addFails = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.post(draftOf("hi"), f.meme, {})), Support::Error);
    TestKit::drainEvents();
    EXPECT_TRUE(f.pushes->sent.isEmpty());

    f.repository->addFails = false;
    f.pushes->refuses = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.post(draftOf("hi"), f.meme, {})).text, QStringLiteral("hi"));
    TestKit::drainEvents();
    EXPECT_EQ(f.pushes->sent.size(), 1);
}

// Voting the same choice again takes it back: the first up gives counts 1 and 0 with up chosen,
// the second returns both to 0 with no choice, calling vote then removeVote.
TEST(CommentUseCases, TappingTheSameVoteTwiceTakesItBack)
{
    CommentFixture f;
    const MemeComment once = TestKit::runSync(f.useCases.vote(VoteChoice::up, commentNamed("1")));
    EXPECT_EQ(once.votes, (MemeComment::Votes{1, 0, VoteChoice::up}));
    const MemeComment twice = TestKit::runSync(f.useCases.vote(VoteChoice::up, once));
    EXPECT_EQ(twice.votes, (MemeComment::Votes{0, 0, std::nullopt}));
    EXPECT_EQ(f.repository->calls, (QStringList{"vote up 1", "removeVote 1"}));
}

// Deletion is allowed to the comment's author and, for replies, to the meme's creator; a
// moderator-flagged account, a signed-out viewer and an already deleted comment are refused before
// the repository is called.
TEST(CommentUseCases, DeletingChecksTheViewerAndKeepsAPlaceholderAboveReplies)
{
    CommentFixture f;
    MemeComment mine = commentNamed("1");
    mine.author = FeedTesting::person("me");
    MemeComment theirs = commentNamed("2");
    theirs.author = FeedTesting::person("other");
    const FeedMeme othersMeme = FeedTesting::memeBy("m1", FeedTesting::person("other"));

    // Neither author nor the meme's creator, a moderator all the same, nobody signed in, an already deleted one.
    f.session->account = FeedTesting::staff("me", true, true, true);
    using Kind = CommentActionError::Kind;
    EXPECT_EQ(AccountsTesting::kindOf<CommentActionError>(f.useCases.deleteComment(theirs, othersMeme)), Kind::notAllowed);
    EXPECT_EQ(AccountsTesting::kindOf<CommentActionError>(f.useCases.deleteComment(deleted(mine), othersMeme)),
              Kind::notAllowed);
    f.session->account.reset();
    EXPECT_EQ(AccountsTesting::kindOf<CommentActionError>(f.useCases.deleteComment(mine, othersMeme)), Kind::notAllowed);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    f.session->account = FeedTesting::person("me");
    // The server's answer counts only for a comment with replies: then it is returned marked
    // deleted with the original's reply count of 3; without replies, or with no answer, the result
    // is none.
    f.repository->afterDeletion = commentNamed("1");
    EXPECT_EQ(TestKit::runSync(f.useCases.deleteComment(mine, othersMeme)), std::nullopt);
    MemeComment answered = TestKit::runSync(f.useCases.deleteComment(withReplies(mine, 3), othersMeme)).value();
    EXPECT_TRUE(answered.isDeleted);
    EXPECT_EQ(answered.replies.count, 3);
    f.repository->afterDeletion.reset();
    EXPECT_EQ(TestKit::runSync(f.useCases.deleteComment(withReplies(mine, 3), othersMeme)), std::nullopt);

    // The meme's creator may delete anyone's reply on it.
    f.session->account = FeedTesting::person("other");
    // A reply, so isReply is passed as true and recorded as 1.
    TestKit::runSync(f.useCases.deleteComment(commentNamed("5", QStringLiteral("1")), othersMeme));
    EXPECT_EQ(f.repository->calls.last(), QStringLiteral("delete 5 1"));
}

// An ordinary failure of the mute lookup becomes none, while cancellation is rethrown; the double
// checks cancellation first, so the last call throws even with mutedFails still set.
TEST(CommentUseCases, MuteStateIsAbsentOnFailureButCancellationPassesOn)
{
    CommentFixture f;
    EXPECT_EQ(TestKit::runSync(f.useCases.notificationsMuted(f.meme)), true);
    f.repository->mutedFails = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.notificationsMuted(f.meme)), std::nullopt);
    f.repository->mutedCancelled = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.notificationsMuted(f.meme)), Support::CancellationError);
}

} // namespace Domain

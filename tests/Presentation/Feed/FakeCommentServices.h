/*
 * Supplies a scriptable Domain::CommentUseCases fake, plus builders for comments and id lists used
 * by the comment tests. Each fake method answers from a public field the test sets beforehand. The
 * builders give every comment the meme id "m" and text derived from its id, so tests compare
 * comments by ids alone.
 */
#pragma once

#include "Domain/Feed/Comments/CommentUseCases.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QMap>
#include <QStringList>

// Comment use cases answering from their fields; every call is logged as text ("older c5"), and an operation
// fails or waits at a gate when the test says so (FakeFailures).
namespace CommentFakes {

using FeedFakes::FakeFailures;

// The comment's meme is always "m". An author is set only when an author id is given, and the text
// is "text of " plus the id.
inline Domain::MemeComment comment(QString id, std::optional<QString> parentId = std::nullopt,
                                   std::optional<QString> authorId = std::nullopt)
{
    Domain::MemeComment result;
    result.id = std::move(id);
    result.memeId = QStringLiteral("m");
    result.parentId = std::move(parentId);
    if (authorId)
        result.author = FeedFakes::user(*authorId);
    result.text = QStringLiteral("text of ") + result.id;
    return result;
}

// Comments with ids prefix<from>...prefix<from+count-1>.
inline QList<Domain::MemeComment> comments(const QString& prefix, int count, int from = 1)
{
    QList<Domain::MemeComment> result;
    // comments("c", 3, 4) loops from index 4 up to but not including 7, giving c4, c5 and c6.
    for (int index = from; index < from + count; ++index)
        result.append(comment(prefix + QString::number(index)));
    return result;
}

// Keeps the list's order, so EXPECT_EQ against a QStringList checks order as well as membership.
inline QStringList commentIds(const QList<Domain::MemeComment>& list)
{
    QStringList result;
    for (const Domain::MemeComment& each : list)
        result.append(each.id);
    return result;
}

// Each method logs before calling pass, so a call that fails or is held at a gate still appears in
// calls.
class FakeComments final : public Domain::CommentUseCases, public FakeFailures {
public:
    QStringList calls;
    // Returned as a copy on every call, so one page can answer several reloads.
    Domain::CommentPage latestPage;
    // By the id of the oldest comment shown.
    QMap<QString, Domain::CommentPage> olderPages;
    // Returned whole whatever the anchor, so a test can repeat already-shown comments to check
    // that the thread skips them.
    QList<Domain::MemeComment> newerComments;
    // Keyed by thread id, matching the lookup in replies().
    QMap<QString, QList<Domain::MemeComment>> repliesOf;
    // comment(id) answers nullopt for any id not placed here.
    QMap<QString, Domain::MemeComment> known;
    // Defaults to false; nullopt stands for an answer with no setting.
    std::optional<bool> muted = false;
    // Empty by default, so a delete answers nothing; set it to a comment to have the delete return
    // that comment.
    std::optional<Domain::MemeComment> deleteAnswer;
    // One entry per post, including failed ones; its size numbers posted ids.
    QList<Domain::CommentDraft> drafts;
    QList<QList<Domain::Account>> postedPeople;

    Support::Task<Domain::CommentPage> latest(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("latest ") + meme.id);
        co_await pass("latest");
        // Returns a copy so latestPage stays intact for later calls.
        co_return Domain::CommentPage(latestPage);
    }
    Support::Task<Domain::CommentPage> older(Domain::MemeComment than, Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("older ") + than.id);
        co_await pass("older");
        // QMap::value gives a default-constructed page for an anchor with no entry.
        co_return olderPages.value(than.id);
    }
    Support::Task<QList<Domain::MemeComment>> newer(Domain::MemeComment than, Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("newer ") + than.id);
        co_await pass("newer");
        co_return QList<Domain::MemeComment>(newerComments);
    }
    Support::Task<QList<Domain::MemeComment>> replies(Domain::MemeComment of) override
    {
        // Both the log and the lookup use of.threadId(), so the repliesOf keys in tests are thread
        // ids.
        calls.append(QStringLiteral("replies ") + of.threadId());
        co_await pass("replies");
        co_return repliesOf.value(of.threadId());
    }
    Support::Task<std::optional<Domain::MemeComment>> comment(QString id, Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("comment ") + id);
        co_await pass("comment");
        co_return known.contains(id) ? std::optional(known.value(id)) : std::nullopt;
    }
    Support::Task<Domain::MemeComment> post(Domain::CommentDraft draft, Domain::FeedMeme meme,
                                            QList<Domain::Account> people) override
    {
        // The draft and people are recorded before pass, so a failed post still leaves its record.
        calls.append(QStringLiteral("post ") + draft.text);
        drafts.append(draft);
        postedPeople.append(people);
        co_await pass("post");
        // Ids are new1, new2, and so on, taken from the number of drafts recorded so far, failed
        // posts included.
        Domain::MemeComment posted = CommentFakes::comment(QStringLiteral("new%1").arg(drafts.size()));
        posted.memeId = meme.id;
        posted.text = draft.text;
        // A reply is parented to the thread id of the comment it answers.
        if (draft.replyingTo)
            posted.parentId = draft.replyingTo->threadId();
        co_return posted;
    }
    Support::Task<Domain::MemeComment> vote(Domain::VoteChoice choice, Domain::MemeComment comment) override
    {
        calls.append(QStringLiteral("vote %1 %2").arg(choice == Domain::VoteChoice::up ? "up" : "down", comment.id));
        co_await pass("vote");
        // Answers with the sent comment after applying votes.choosing(choice) to its votes.
        comment.votes = comment.votes.choosing(choice);
        co_return comment;
    }
    Support::Task<std::optional<Domain::MemeComment>> deleteComment(Domain::MemeComment comment,
                                                                    Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("delete ") + comment.id);
        co_await pass("delete");
        co_return std::optional<Domain::MemeComment>(deleteAnswer);
    }
    Support::Task<void> report(Domain::MemeComment comment) override
    {
        calls.append(QStringLiteral("report ") + comment.id);
        co_await pass("report");
    }
    Support::Task<std::optional<bool>> notificationsMuted(Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("muted?"));
        co_await pass("muted?");
        co_return std::optional<bool>(muted);
    }
    Support::Task<void> setNotificationsMuted(bool value, Domain::FeedMeme) override
    {
        calls.append(QStringLiteral("mute %1").arg(value));
        co_await pass("mute");
    }
};

} // namespace CommentFakes

/*
 * Carries out the comment operations over a CommentRepository, with SessionUseCases for permission
 * checks and NotificationRequesting for notify requests. Listings fetch comments, then the
 * viewer's reported ids, and filter with isVisible. Posting builds the text, the mention map and
 * the thread parent before one add call, then sends a notify request without waiting for it. Each
 * coroutine reads its member pointers before its first suspension, copying them into locals or
 * passing them by value, so later steps never go through `this`.
 */
#include "Domain/Feed/Comments/CommentUseCases.h"

#include "Domain/Feed/Comments/CommentActionError.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Domain/Feed/MemeViewer.h"
#include "Support/Async/Fallback.h"

namespace Domain {

CommentUseCasesImpl::CommentUseCasesImpl(std::shared_ptr<CommentRepository> repository,
                                         std::shared_ptr<SessionUseCases> session,
                                         std::shared_ptr<NotificationRequesting> notifications)
    : m_repository(std::move(repository)), m_session(std::move(session)), m_notifications(std::move(notifications))
{
}

bool CommentUseCasesImpl::isVisible(const MemeComment& comment, const QSet<QString>& reported)
{
    // Reported comments are always hidden. A deleted comment with two replies stays as their
    // placeholder; one with none is hidden.
    return !reported.contains(comment.id) && (!comment.isDeleted || comment.replies.count > 0);
}

QList<MemeComment> CommentUseCasesImpl::visible(QList<MemeComment> comments, const QSet<QString>& reported)
{
    // removeIf keeps the survivors in their listed order.
    comments.removeIf([&reported](const MemeComment& comment) { return !isVisible(comment, reported); });
    return comments;
}

QString CommentUseCasesImpl::postedText(const CommentDraft& draft)
{
    QString text = draft.trimmedText();
    // Only a GIF is carried in the text; a photo's bytes are sent separately by post.
    if (draft.attachment) {
        if (const auto* gif = std::get_if<CommentDraft::Gif>(&*draft.attachment)) {
            // FullyEncoded gives the percent-encoded form, so the appended address holds no raw
            // spaces.
            const QString address = gif->url.toString(QUrl::FullyEncoded);
            text = text.isEmpty() ? address : text + u' ' + address;
        }
    }
    return text;
}

QMap<QString, QString> CommentUseCasesImpl::mentions(QStringView text, const QList<Account>& people)
{
    QMap<QString, QString> found;
    // Names are already unique ignoring case. Each one maps the account's own spelling to its id,
    // taking the first offered account that matches; names with no matching account are left out.
    for (const QString& name : CommentText::mentionedUsernames(text)) {
        for (const Account& person : people) {
            if (person.username && person.username->compare(name, Qt::CaseInsensitive) == 0) {
                found.insert(*person.username, person.id);
                break;
            }
        }
    }
    return found;
}

// Static and taking the repository by value, so the pointer stays alive across both awaits. The
// page and the reported ids are fetched one after the other.
Support::Task<CommentPage> CommentUseCasesImpl::visiblePage(std::shared_ptr<CommentRepository> repository,
                                                            QString memeId, std::optional<QString> olderThan)
{
    CommentPage page = co_await repository->comments(memeId, olderThan);
    const QSet<QString> reported = co_await repository->reportedCommentIds();
    page.comments = visible(std::move(page.comments), reported);
    co_return page;
}

Support::Task<CommentPage> CommentUseCasesImpl::latest(FeedMeme meme)
{
    // No cursor asks for the newest page.
    co_return co_await visiblePage(m_repository, meme.id, std::nullopt);
}

Support::Task<CommentPage> CommentUseCasesImpl::older(MemeComment than, FeedMeme meme)
{
    co_return co_await visiblePage(m_repository, meme.id, than.id);
}

Support::Task<QList<MemeComment>> CommentUseCasesImpl::newer(MemeComment than, FeedMeme meme)
{
    auto repository = m_repository;
    QList<MemeComment> comments = co_await repository->commentsNewerThan(meme.id, than.id);
    // The reported ids are fetched only after the comments arrive.
    co_return visible(std::move(comments), co_await repository->reportedCommentIds());
}

Support::Task<QList<MemeComment>> CommentUseCasesImpl::replies(MemeComment comment)
{
    auto repository = m_repository;
    // By thread id, so asking with a reply fetches its top-level comment's whole thread.
    QList<MemeComment> replies = co_await repository->replies(comment.threadId());
    co_return visible(std::move(replies), co_await repository->reportedCommentIds());
}

Support::Task<std::optional<MemeComment>> CommentUseCasesImpl::comment(QString id, FeedMeme meme)
{
    auto repository = m_repository;
    std::optional<MemeComment> found = co_await repository->comment(id, meme.id);
    // A missing comment skips the reported-ids request.
    if (!found)
        co_return std::nullopt;
    const QSet<QString> reported = co_await repository->reportedCommentIds();
    if (!isVisible(*found, reported))
        co_return std::nullopt;
    co_return found;
}

Support::Task<MemeComment> CommentUseCasesImpl::post(CommentDraft draft, FeedMeme meme, QList<Account> people)
{
    // Both checks throw before any request is made.
    if (meme.commentsDisabled)
        throw CommentActionError(CommentActionError::Kind::commentsOff);
    if (!draft.canPost())
        throw CommentActionError(CommentActionError::Kind::empty);
    auto repository = m_repository;
    auto notifications = m_notifications;

    const QString text = postedText(draft);
    std::optional<QByteArray> photo;
    if (draft.attachment) {
        // A GIF attachment has already gone into the text; only a photo supplies bytes.
        if (const auto* picture = std::get_if<CommentDraft::Photo>(&*draft.attachment))
            photo = picture->data;
    }
    // Matched against the final text, including any appended GIF address; names inside links were
    // already excluded by the run split.
    const QMap<QString, QString> mentioned = mentions(text, people);
    std::optional<QString> parent;
    if (draft.replyingTo)
        parent = draft.replyingTo->threadId();

    MemeComment created = co_await repository->add(text, photo, mentioned, meme.id, parent);
    if (!created.parentId)
        created.parentId = parent;

    // Only after the server accepted the comment; the request runs on its own and its outcome never reaches
    // the poster.
    if (parent)
        notifications->post(NotificationRequest{NotificationRequest::Reply{*parent, meme.id, text, mentioned}});
    else
        notifications->post(NotificationRequest{NotificationRequest::Comment{meme.id, text, mentioned}});
    co_return created;
}

Support::Task<MemeComment> CommentUseCasesImpl::vote(VoteChoice choice, MemeComment comment)
{
    auto repository = m_repository;
    MemeComment voted = comment;
    // Computed locally with choosing, and that local result is returned, not the server's. If
    // yours ends empty, the tap withdrew the vote (e.g. yours up, tap up), so removeVote is sent
    // instead of vote.
    voted.votes = comment.votes.choosing(choice);
    if (voted.votes.yours)
        co_await repository->vote(choice, comment.id);
    else
        co_await repository->removeVote(comment.id);
    co_return voted;
}

Support::Task<std::optional<MemeComment>> CommentUseCasesImpl::deleteComment(MemeComment comment, FeedMeme meme)
{
    auto repository = m_repository;
    auto session = m_session;
    // The permission check uses the session's restored account, so it runs before any delete
    // request.
    const Session restored = co_await session->restore();
    if (!MemeViewer(restored.account).canDelete(comment, meme))
        throw CommentActionError(CommentActionError::Kind::notAllowed);
    std::optional<MemeComment> after = co_await repository->deleteComment(comment.id, meme.id, comment.isReply());
    // No placeholder is needed when the server returns nothing or the comment had no replies.
    if (!after || comment.replies.count < 1)
        co_return std::nullopt;
    // It stays in the thread as the placeholder above its replies.
    after->replies = comment.replies;
    after->isDeleted = true;
    co_return after;
}

Support::Task<void> CommentUseCasesImpl::report(MemeComment comment)
{
    auto repository = m_repository;
    co_await repository->report(comment.id);
}

Support::Task<std::optional<bool>> CommentUseCasesImpl::notificationsMuted(FeedMeme meme)
{
    auto repository = m_repository;
    // valueOr supplies the empty optional as the fallback, which the interface reports as the
    // state being unavailable.
    co_return co_await Support::valueOr(repository->notificationsMuted(meme.id), std::optional<bool>());
}

Support::Task<void> CommentUseCasesImpl::setNotificationsMuted(bool muted, FeedMeme meme)
{
    auto repository = m_repository;
    co_await repository->setNotificationsMuted(muted, meme.id);
}

} // namespace Domain

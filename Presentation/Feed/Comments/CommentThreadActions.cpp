// What the comment screen does to single comments of a thread, and the thread's answer to a posted comment.
#include "Presentation/Feed/Comments/CommentThreadViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Localization.h"

namespace Presentation {

using Domain::MemeComment;
using Support::Localization::text;

Support::Task<void> CommentThreadViewModel::vote(Domain::VoteChoice choice, MemeComment comment)
{
    // The vote is shown at once; the server's answer or the original comment replaces it later.
    MemeComment optimistic = comment;
    optimistic.votes = comment.votes.choosing(choice);
    editTree([&](CommentTree& tree) { tree.replace(optimistic); });
    const auto alive = m_alive;
    std::optional<MemeComment> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_comments->vote(choice, comment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (answer) {
        const MemeComment voted = *answer;
        // The server's counts win over the optimistic ones.
        editTree([&](CommentTree& tree) { tree.replace(voted); });
        co_return;
    }
    // Restores the pre-vote copy captured at the start, including after a cancellation, so the
    // optimistic counts never stay.
    editTree([&](CommentTree& tree) { tree.replace(comment); });
    if (!Support::isCancellation(failure))
        m_actions->setFailure(text("Couldn't vote on that comment. Try again."));
}

bool CommentThreadViewModel::canDelete(const MemeComment& comment) const
{
    // Asks the viewer's rules with the meme as it is right now.
    return m_actions->viewer().canDelete(comment, m_meme());
}

bool CommentThreadViewModel::isByCreator(const MemeComment& comment) const
{
    const Domain::FeedMeme meme = m_meme();
    // False whenever the comment has no author or the meme has no creator.
    return comment.author && meme.creator && comment.author->id == meme.creator->id;
}

Support::Task<void> CommentThreadViewModel::deleteComment(MemeComment comment)
{
    // The pending confirmation is cleared before the request, so the view drops the prompt at
    // once.
    setPendingDelete(std::nullopt);
    const auto alive = m_alive;
    // Outer empty means the request failed. Inner present means a placeholder stays; inner empty
    // means the comment is gone.
    std::optional<std::optional<MemeComment>> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_comments->deleteComment(comment, m_meme());
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancellation gives neither a message nor a change.
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (!answer) {
        m_actions->setFailure(text("Couldn't delete that comment. Try again."));
        co_return;
    }
    if (const std::optional<MemeComment>& placeholder = *answer) {
        // Still standing above its replies.
        const MemeComment kept = *placeholder;
        editTree([&](CommentTree& tree) { tree.replace(kept); });
    } else {
        // Nothing stands above it, so the row is removed.
        editTree([&](CommentTree& tree) { tree.remove(comment); });
    }
    // Counted down in both branches; countComments never lets the count go below zero.
    countComments(-1);
    m_actions->setToast(text("🗑️ Comment deleted"));
}

Support::Task<void> CommentThreadViewModel::report(MemeComment comment)
{
    // Hidden before the request is made, so the row is gone even while the report is in flight.
    editTree([&](CommentTree& tree) { tree.remove(comment); });
    const auto alive = m_alive;
    co_await m_comments->report(comment);
    if (*alive)
        m_actions->setToast(text("Reported. You won't see it again 🙏"));
}

Support::Task<void> CommentThreadViewModel::setNotificationsMuted(bool muted)
{
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await m_comments->setNotificationsMuted(muted, m_meme());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (failure) {
        m_actions->setFailure(text("Couldn't change comment alerts."));
        co_return;
    }
    // The stored state changes only after the server accepted it, so a failure leaves the switch
    // as it was.
    setNotificationsMutedValue(muted);
    m_actions->setToast(muted ? text("🔕 No more comment alerts for this one")
                              : text("🔔 You'll hear about new comments"));
}

void CommentThreadViewModel::commentPosted(const MemeComment& comment)
{
    // Checked before the append, which may create the parent's reply list; once it exists, whether
    // it was ever loaded can no longer be told.
    const bool repliesNeverLoaded = comment.parentId && !m_tree.replies.contains(*comment.parentId);
    editTree([&](CommentTree& tree) { tree.append(comment); });
    if (comment.parentId) {
        editSet(m_expanded, *comment.parentId, true, &CommentThreadViewModel::expandedChanged);
        // Loads the parent's other replies so the new one is not shown alone.
        if (repliesNeverLoaded)
            Support::spawn(loadReplies(*comment.parentId));
    }
    // Turns an empty or failed thread into a shown one now that it has a comment.
    setLoaded(LoadKind::ready);
    countComments(1);
    // Asks the view to bring the new comment into sight.
    setFocus(comment.id);
}

} // namespace Presentation

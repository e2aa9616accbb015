/*
 * Drives the comment screen of one meme. The loading coroutines (onAppear, loadOlder, loadNewer,
 * loadReplies, openLinkedComment) fill a CommentTree of top-level comments and reply lists. Every
 * tree edit goes through editTree, whose signal pushes the top list into the rows model and
 * recomputes the state. The owned composer posts new comments and hands them back through
 * commentPosted, and refreshPeople keeps its mention candidates in step with the tree. Failures,
 * toasts and comment-count changes go to the shared MemeActions, and the alive flag lets every
 * coroutine stop once the view model is gone.
 */
#include "Presentation/Feed/Comments/CommentThreadViewModel.h"

#include "Presentation/App/PictureGate.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QPointer>
#include <algorithm>

namespace Presentation {

using Domain::MemeComment;
using Support::Observation::assign;

CommentThreadViewModel::CommentThreadViewModel(std::shared_ptr<Domain::CommentUseCases> comments,
                                               std::shared_ptr<MemeActions> actions,
                                               std::optional<Domain::CommentLink> link, SearchPeople searchPeople,
                                               MemeNow meme, std::shared_ptr<Support::Sleeper> sleeper,
                                               std::shared_ptr<PictureGate> pictures,
                                               std::function<bool()> protectionOn, QObject* parent)
    : QObject(parent), m_comments(comments), m_actions(actions), m_meme(meme), m_link(std::move(link)),
      m_pictures(std::move(pictures)), m_protectionOn(std::move(protectionOn)),
      m_composer(comments, actions, std::move(searchPeople), meme, std::move(sleeper))
{
    using Self = CommentThreadViewModel;
    QPointer<Self> thread(this);
    // A guarded pointer, so a post finishing after the thread is gone calls nothing.
    m_composer.setOnPosted([thread](const MemeComment& comment) {
        if (thread)
            thread->commentPosted(comment);
    });
    Support::Observation::derive(this, {&Self::loadedChanged, &Self::treeChanged}, &Self::stateChanged);
    // The lambdas capture this; they are safe because m_rows is a member and dies with the thread.
    m_rows.setQuestions([this](const MemeComment& comment) { return pictureWaits(comment); },
                        [this](const MemeComment& comment) { return canDelete(comment); },
                        [this](const MemeComment& comment) { return isByCreator(comment); });
    // The rows model only ever shows top-level comments; replies are read through replies().
    connect(this, &Self::treeChanged, this, [this] { m_rows.setRows(m_tree.top); });
    // A viewer change or a picture trust or reveal change alters the per-row answers, so the view
    // rereads those roles.
    connect(m_actions.get(), &MemeActions::viewerChanged, &m_rows, &CommentRowsModel::answersChanged);
    if (m_pictures) {
        connect(m_pictures.get(), &PictureGate::trustedChanged, &m_rows, &CommentRowsModel::answersChanged);
        connect(m_pictures.get(), &PictureGate::revealedChanged, &m_rows, &CommentRowsModel::answersChanged);
    }
}

CommentThreadViewModel::~CommentThreadViewModel()
{
    *m_alive = false;
}

// MARK: - State

void CommentThreadViewModel::editTree(const std::function<void(CommentTree&)>& edit)
{
    Support::Observation::mutate(this, m_tree, edit, &CommentThreadViewModel::treeChanged);
}

void CommentThreadViewModel::setHasOlder(bool value)
{
    assign(this, m_hasOlder, value, &CommentThreadViewModel::hasOlderChanged);
}

void CommentThreadViewModel::setIsLoadingOlder(bool value)
{
    assign(this, m_isLoadingOlder, value, &CommentThreadViewModel::isLoadingOlderChanged);
}

void CommentThreadViewModel::setLoaded(LoadKind kind)
{
    m_loaded = kind;
    // Emits on every call, even when the kind is unchanged.
    Q_EMIT loadedChanged();
}

void CommentThreadViewModel::setFocus(const std::optional<QString>& id)
{
    assign(this, m_focus, id, &CommentThreadViewModel::focusChanged);
}

void CommentThreadViewModel::setNotificationsMutedValue(const std::optional<bool>& muted)
{
    assign(this, m_notificationsMuted, muted, &CommentThreadViewModel::notificationsMutedChanged);
}

void CommentThreadViewModel::setPendingDelete(const std::optional<MemeComment>& comment)
{
    assign(this, m_pendingDelete, comment, &CommentThreadViewModel::pendingDeleteChanged);
}

void CommentThreadViewModel::editSet(QSet<QString>& set, const QString& id, bool insert,
                                     void (CommentThreadViewModel::*changed)())
{
    if (insert)
        set.insert(id);
    else
        set.remove(id);
    // Emits whether or not the set actually changed.
    Q_EMIT(this->*changed)();
}

LoadState<QList<MemeComment>> CommentThreadViewModel::state() const
{
    // Loading and failed come from m_loaded. After that, the tree decides between empty and ready,
    // so a thread whose last comment was deleted reads as empty.
    if (m_loaded == LoadKind::loading)
        return LoadState<QList<MemeComment>>::loading();
    if (m_loaded == LoadKind::failed)
        return LoadState<QList<MemeComment>>::failed();
    return m_tree.top.isEmpty() ? LoadState<QList<MemeComment>>::empty()
                                : LoadState<QList<MemeComment>>::ready(m_tree.top);
}

QList<MemeComment> CommentThreadViewModel::replies(const MemeComment& comment) const
{
    // An id with no loaded replies gives an empty list.
    return m_tree.replies.value(comment.id);
}

bool CommentThreadViewModel::pictureWaits(const MemeComment& comment) const
{
    if (!comment.attachment)
        return false;
    // Without the gate, any comment with a picture waits.
    if (!m_pictures)
        return true; // without the trust rules at hand, no stranger's picture shows unasked
    const std::optional<QString> sender = comment.author ? std::optional<QString>(comment.author->id) : std::nullopt;
    // A comment without an author passes no sender. Protection counts as on when no switch was
    // given.
    return m_pictures->commentPictureWaits(*comment.attachment, sender, m_protectionOn ? m_protectionOn() : true);
}

void CommentThreadViewModel::refreshPeople()
{
    // Recomputed after every load that can bring new authors, so mention suggestions know the
    // thread's people.
    m_composer.setPeople(m_tree.people(m_meme().creator, m_actions->viewer().accountId));
}

void CommentThreadViewModel::countComments(qint64 delta)
{
    Domain::FeedMeme meme = m_meme();
    // Clamped at zero: a count of 0 with delta −1 stays 0. The result goes through the app-wide
    // edits, so other screens see it.
    meme.counts.comments = std::max<qint64>(0, meme.counts.comments + delta);
    m_actions->edits()->update(meme);
}

// MARK: - Loading

Support::Task<void> CommentThreadViewModel::onAppear()
{
    const auto alive = m_alive;
    // The viewer is loaded first, so questions such as canDelete are answered against a known
    // account.
    if (!m_actions->viewer().accountId) {
        co_await m_actions->loadViewer();
        if (!*alive)
            co_return;
    }
    // A local copy keeps the use cases alive across the awaits below.
    auto comments = m_comments;
    const Domain::FeedMeme meme = m_meme();
    // Created before the page request and awaited after it, so the page is not held up by the mute
    // answer.
    Support::Task<std::optional<bool>> muted = comments->notificationsMuted(meme);
    std::optional<Domain::CommentPage> page;
    try {
        page = co_await comments->latest(meme);
    } catch (...) {
        // Failed only when nothing was shown yet; never worded.
    }
    if (*alive) {
        if (page) {
            setHasOlder(page->hasOlder);
            const QList<MemeComment> newest = page->comments;
            editTree([&](CommentTree& tree) { tree.setTop(newest); });
            setLoaded(LoadKind::ready);
            refreshPeople();
        } else if (m_loaded == LoadKind::loading) {
            setLoaded(LoadKind::failed);
        }
    }
    std::optional<bool> mutedAnswer;
    try {
        // Awaited even if the thread died meanwhile; the alive check below drops the answer.
        mutedAnswer = co_await std::move(muted);
    } catch (...) {
    }
    if (!*alive)
        co_return;
    setNotificationsMutedValue(mutedAnswer);
    // Only a link to this meme with a comment id opens anything.
    if (m_link && m_link->memeId == m_meme().id && m_link->commentId) {
        const QString linked = *m_link->commentId;
        // Reset before the await, so a second appearance does not open the link again.
        m_link.reset();
        co_await openLinkedComment(linked);
    }
}

Support::Task<void> CommentThreadViewModel::openLinkedComment(QString id)
{
    const auto alive = m_alive;
    std::optional<MemeComment> linked;
    try {
        // A missing comment and a failed request look the same here and both give the toast.
        linked = co_await m_comments->comment(id, m_meme());
    } catch (...) {
    }
    if (!*alive)
        co_return;
    if (!linked) {
        m_actions->setToast(Support::Localization::text("That comment isn't there anymore 👻"));
        co_return;
    }
    // For a reply this is the top-level comment it sits under; that is what must be in the tree.
    const QString target = linked->threadId();
    // Pages back through older comments, stopping when the target appears, no older page remains,
    // or linkedPageLimit pages have been read.
    for (int pages = 0; !m_tree.contains(target) && m_hasOlder && pages < linkedPageLimit; ++pages) {
        co_await loadOlder();
        if (!*alive)
            co_return;
    }
    if (!m_tree.contains(target)) {
        // Still not found: the top-level comment is fetched by itself and put at the top.
        if (linked->parentId) {
            std::optional<MemeComment> parent;
            try {
                parent = co_await m_comments->comment(*linked->parentId, m_meme());
            } catch (...) {
                // The replies are still opened and the reply focused.
            }
            if (!*alive)
                co_return;
            // If the parent cannot be fetched, loadReplies below finds no parent and only marks
            // the thread as expanded.
            if (parent) {
                const QList<MemeComment> one{*parent};
                editTree([&](CommentTree& tree) { tree.prepend(one); });
            }
        } else {
            const QList<MemeComment> one{*linked};
            editTree([&](CommentTree& tree) { tree.prepend(one); });
        }
    }
    // Replies are opened so the linked reply can be focused.
    if (linked->parentId) {
        co_await loadReplies(*linked->parentId);
        if (!*alive)
            co_return;
    }
    setFocus(linked->id);
}

Support::Task<void> CommentThreadViewModel::loadOlder()
{
    // Guards against overlapping requests and against having no anchor.
    if (!m_hasOlder || m_isLoadingOlder || m_tree.top.isEmpty())
        co_return;
    // The oldest shown comment is the anchor; the page comes back as comments older than it.
    const MemeComment anchor = m_tree.top.first();
    setIsLoadingOlder(true);
    const auto alive = m_alive;
    std::optional<Domain::CommentPage> page;
    try {
        page = co_await m_comments->older(anchor, m_meme());
    } catch (...) {
    }
    // A failure leaves hasOlder unchanged, so the view can try again.
    if (!*alive)
        co_return;
    if (page) {
        setHasOlder(page->hasOlder);
        const QList<MemeComment> older = page->comments;
        editTree([&](CommentTree& tree) { tree.prepend(older); });
        refreshPeople();
    }
    setIsLoadingOlder(false);
}

Support::Task<void> CommentThreadViewModel::loadNewer()
{
    // With nothing shown there is no anchor, so the whole first load runs again.
    if (m_tree.top.isEmpty()) {
        co_await onAppear();
        co_return;
    }
    // The newest shown comment is the anchor.
    const MemeComment anchor = m_tree.top.last();
    const auto alive = m_alive;
    std::optional<QList<MemeComment>> newer;
    try {
        newer = co_await m_comments->newer(anchor, m_meme());
    } catch (...) {
    }
    if (!*alive)
        co_return;
    if (newer) {
        // Against the tree as it stands now; the server may repeat comments already shown.
        QList<MemeComment> fresh;
        QSet<QString> seen;
        for (const MemeComment& comment : *newer) {
            // Keeps only new top-level comments: with [a, b, a, r] where b is shown and r is a
            // reply, only a is added.
            if (!comment.parentId && !m_tree.contains(comment.id) && !seen.contains(comment.id)) {
                seen.insert(comment.id);
                fresh.append(comment);
            }
        }
        if (!fresh.isEmpty()) {
            editTree([&](CommentTree& tree) {
                for (const MemeComment& comment : fresh)
                    tree.append(comment);
            });
            setLoaded(LoadKind::ready);
            // Only comments that were actually added are counted.
            countComments(fresh.size());
        }
    }
    // Copied out because loadReplies edits m_expanded, and other calls may change it while this
    // coroutine waits. Sorting fixes the reload order.
    QList<QString> opened = m_expanded.values();
    std::sort(opened.begin(), opened.end());
    for (const QString& parentId : opened) {
        co_await loadReplies(parentId);
        if (!*alive)
            co_return;
    }
    refreshPeople();
}

Support::Task<void> CommentThreadViewModel::toggleReplies(MemeComment comment)
{
    // Keyed by the thread id, the same key loadReplies and openLinkedComment use.
    const QString key = comment.threadId();
    if (m_expanded.contains(key)) {
        // Collapsing is immediate and keeps the loaded replies. Expanding reloads them each time.
        editSet(m_expanded, key, false, &CommentThreadViewModel::expandedChanged);
        co_return;
    }
    co_await loadReplies(key);
}

Support::Task<void> CommentThreadViewModel::loadReplies(QString parentId)
{
    // Marked expanded before the lookup, so a thread stays open even when its parent is not shown.
    editSet(m_expanded, parentId, true, &CommentThreadViewModel::expandedChanged);
    editSet(m_loadingReplies, parentId, true, &CommentThreadViewModel::loadingRepliesChanged);
    const auto parent = std::find_if(m_tree.top.cbegin(), m_tree.top.cend(),
                                     [&](const MemeComment& comment) { return comment.id == parentId; });
    // The parent is not among the top comments, so there is nothing to ask for; only the loading
    // mark is cleared.
    if (parent == m_tree.top.cend()) {
        editSet(m_loadingReplies, parentId, false, &CommentThreadViewModel::loadingRepliesChanged);
        co_return;
    }
    const MemeComment asked = *parent;
    const auto alive = m_alive;
    std::optional<QList<MemeComment>> answer;
    try {
        answer = co_await m_comments->replies(asked);
    } catch (...) {
        // The earlier list, if any, stays.
    }
    // A thread that died mid-request leaves its loading mark set, since nothing reads it any more.
    if (!*alive)
        co_return;
    if (answer) {
        const QList<MemeComment> loaded = *answer;
        editTree([&](CommentTree& tree) { tree.setReplies(loaded, parentId); });
        refreshPeople();
    }
    editSet(m_loadingReplies, parentId, false, &CommentThreadViewModel::loadingRepliesChanged);
}

void CommentThreadViewModel::focusShown()
{
    // Called by the view once the focused comment has been scrolled into sight.
    setFocus(std::nullopt);
}

// MARK: - QML

std::optional<MemeComment> CommentThreadViewModel::shownAt(int row) const
{
    // Checked against the rows model, the same list the view's row numbers come from.
    if (row < 0 || row >= m_rows.rows().size())
        return std::nullopt;
    return m_rows.rows()[row];
}

void CommentThreadViewModel::startAppear()
{
    Support::spawn(onAppear());
}

void CommentThreadViewModel::startLoadOlder()
{
    Support::spawn(loadOlder());
}

void CommentThreadViewModel::startLoadNewer()
{
    Support::spawn(loadNewer());
}

void CommentThreadViewModel::toggleRepliesAt(int row)
{
    if (const auto comment = shownAt(row))
        Support::spawn(toggleReplies(*comment));
}

void CommentThreadViewModel::voteAt(int row, bool up)
{
    if (const auto comment = shownAt(row))
        Support::spawn(vote(up ? Domain::VoteChoice::up : Domain::VoteChoice::down, *comment));
}

void CommentThreadViewModel::replyAt(int row)
{
    if (const auto comment = shownAt(row))
        reply(*comment);
}

void CommentThreadViewModel::reportAt(int row)
{
    if (const auto comment = shownAt(row))
        Support::spawn(report(*comment));
}

void CommentThreadViewModel::confirmDelete()
{
    // Does nothing unless a delete is waiting for confirmation.
    if (m_pendingDelete)
        Support::spawn(deleteComment(*m_pendingDelete));
}

void CommentThreadViewModel::switchNotificationsMuted(bool muted)
{
    Support::spawn(setNotificationsMuted(muted));
}

QVariant CommentThreadViewModel::notificationsMutedForView() const
{
    // Unknown, meaning not loaded or failed, reads as null so the view can hide the switch.
    return m_notificationsMuted ? QVariant(*m_notificationsMuted) : QVariant();
}

QVariant CommentThreadViewModel::focusForView() const
{
    return optionalTextForView(m_focus);
}

} // namespace Presentation

#pragma once

#include "Domain/Feed/Comments/CommentLink.h"
#include "Domain/Feed/Comments/CommentUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Feed/Comments/CommentComposerViewModel.h"
#include "Presentation/Feed/Comments/CommentRowsModel.h"
#include "Presentation/Feed/Comments/CommentTree.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QSet>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

class PictureGate;

// One meme's comment thread: top-level comments in pages that grow both ways, the replies of the threads the
// user opened, the comment to scroll to, the viewer's comment-alert setting, the per-comment actions and the
// composer. Confirmations and failures go to the shared action centre; comment-count changes reach every
// screen through the shared edits. Confined to the main thread.
class CommentThreadViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(bool isLoadingOlder READ isLoadingOlder NOTIFY isLoadingOlderChanged)
    Q_PROPERTY(QVariant notificationsMuted READ notificationsMutedForView NOTIFY notificationsMutedChanged)
    Q_PROPERTY(QVariant focus READ focusForView NOTIFY focusChanged)
    Q_PROPERTY(QAbstractItemModel* comments READ commentsModel CONSTANT)
    Q_PROPERTY(QObject* composer READ composerObject CONSTANT)

public:
    // The most older pages one link looks through for its comment.
    static constexpr int linkedPageLimit = 20;

    using MemeNow = CommentComposerViewModel::MemeNow;

    // `pictures` (optional) decides which comment pictures wait behind a blur while `protectionOn()` is true.
    CommentThreadViewModel(std::shared_ptr<Domain::CommentUseCases> comments, std::shared_ptr<MemeActions> actions,
                           std::optional<Domain::CommentLink> link, SearchPeople searchPeople, MemeNow meme,
                           std::shared_ptr<Support::Sleeper> sleeper, std::shared_ptr<PictureGate> pictures = nullptr,
                           std::function<bool()> protectionOn = {}, QObject* parent = nullptr);
    ~CommentThreadViewModel() override;

    const CommentTree& tree() const { return m_tree; }
    bool hasOlder() const { return m_hasOlder; }
    bool isLoadingOlder() const { return m_isLoadingOlder; }
    const QSet<QString>& expanded() const { return m_expanded; }
    const QSet<QString>& loadingReplies() const { return m_loadingReplies; }
    const std::optional<bool>& notificationsMuted() const { return m_notificationsMuted; }
    const std::optional<QString>& focus() const { return m_focus; }
    const std::optional<Domain::MemeComment>& pendingDelete() const { return m_pendingDelete; }
    void setPendingDelete(const std::optional<Domain::MemeComment>& comment);
    CommentComposerViewModel* composer() { return &m_composer; }
    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }

    // Loading until the first page; failed only when that failed; else the top-level comments or empty.
    LoadState<QList<Domain::MemeComment>> state() const;
    const QList<Domain::MemeComment>& list() const { return m_tree.top; }
    QList<Domain::MemeComment> replies(const Domain::MemeComment& comment) const;
    // Whether the comment's picture stays blurred until tapped.
    bool pictureWaits(const Domain::MemeComment& comment) const;

    // The newest page (also the full reload); then opens the linked comment once.
    Support::Task<void> onAppear();
    Support::Task<void> loadOlder();
    Support::Task<void> loadNewer();
    // Opens or closes the replies of the comment's thread; opening always asks for them again.
    Support::Task<void> toggleReplies(Domain::MemeComment comment);
    void focusShown();

    // MARK: Per-comment actions
    // Shown at once; put back when the server refuses.
    Support::Task<void> vote(Domain::VoteChoice choice, Domain::MemeComment comment);
    void reply(const Domain::MemeComment& comment) { m_composer.reply(comment); }
    bool canDelete(const Domain::MemeComment& comment) const;
    bool isByCreator(const Domain::MemeComment& comment) const;
    Support::Task<void> deleteComment(Domain::MemeComment comment);
    // Hidden at once; the report cannot fail.
    Support::Task<void> report(Domain::MemeComment comment);
    Support::Task<void> setNotificationsMuted(bool muted);

    // MARK: QML
    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startLoadOlder();
    Q_INVOKABLE void startLoadNewer();
    Q_INVOKABLE void toggleRepliesAt(int row);
    Q_INVOKABLE void voteAt(int row, bool up);
    Q_INVOKABLE void replyAt(int row);
    Q_INVOKABLE void reportAt(int row);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void switchNotificationsMuted(bool muted);
    Q_INVOKABLE void dismissFocus() { focusShown(); }

    QString stateKindName() const { return loadKindName(state().kind()); }
    QVariant notificationsMutedForView() const;
    QVariant focusForView() const;
    CommentRowsModel* commentsModel() { return &m_rows; }
    QObject* composerObject() { return &m_composer; }

Q_SIGNALS:
    void treeChanged();
    void hasOlderChanged();
    void isLoadingOlderChanged();
    void expandedChanged();
    void loadingRepliesChanged();
    void notificationsMutedChanged();
    void focusChanged();
    void pendingDeleteChanged();
    void loadedChanged();
    void stateChanged();

private:
    void editTree(const std::function<void(CommentTree&)>& edit);
    void setHasOlder(bool value);
    void setIsLoadingOlder(bool value);
    void setLoaded(LoadKind kind);
    void setFocus(const std::optional<QString>& id);
    void setNotificationsMutedValue(const std::optional<bool>& muted);
    void editSet(QSet<QString>& set, const QString& id, bool insert, void (CommentThreadViewModel::*changed)());
    Support::Task<void> loadReplies(QString parentId);
    Support::Task<void> openLinkedComment(QString id);
    void refreshPeople();
    void commentPosted(const Domain::MemeComment& comment);
    // Adds `delta` to the meme's comment count (never below 0) through the shared edits.
    void countComments(qint64 delta);
    std::optional<Domain::MemeComment> shownAt(int row) const;

    std::shared_ptr<Domain::CommentUseCases> m_comments;
    std::shared_ptr<MemeActions> m_actions;
    MemeNow m_meme;
    std::optional<Domain::CommentLink> m_link;
    std::shared_ptr<PictureGate> m_pictures;
    std::function<bool()> m_protectionOn;

    CommentTree m_tree;
    bool m_hasOlder = false;
    bool m_isLoadingOlder = false;
    QSet<QString> m_expanded;
    QSet<QString> m_loadingReplies;
    std::optional<bool> m_notificationsMuted;
    std::optional<QString> m_focus;
    std::optional<Domain::MemeComment> m_pendingDelete;
    LoadKind m_loaded = LoadKind::loading;
    CommentComposerViewModel m_composer;
    CommentRowsModel m_rows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

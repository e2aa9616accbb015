#pragma once

#include "Domain/Chat/InboxFilter.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Presentation/Chat/ChatReads.h"
#include "Presentation/Chat/ChatThreadRowsModel.h"
#include "Presentation/Chat/InboxPages.h"
#include "Presentation/Chat/JoinedRun.h"
#include "Presentation/Chat/PublicChatsLoad.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Common/PollingJob.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The inbox: the user's chats (cached first, then the first page, older pages on demand), the pending
// invitations and the public rooms, with local read and unread marks laid over them, search and filters,
// counts and the badge, and the actions on single chats (optimistic where the screen must react at once,
// undone on refusal). Every reload goes through one joined run. Work started for one signed-in account never
// lands in another's inbox. Confined to the main thread.
class InboxScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Section section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY filterChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QString publicStateKind READ publicStateKindName NOTIFY listsChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(bool isLoadingOlder READ isLoadingOlder NOTIFY isLoadingOlderChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY pagesChanged)
    Q_PROPERTY(QVariant viewerId READ viewerIdForView NOTIFY viewerChanged)
    Q_PROPERTY(bool isNarrowed READ isNarrowed NOTIFY listsChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY listsChanged)
    Q_PROPERTY(int unreadPublicCount READ unreadPublicCount NOTIFY listsChanged)
    Q_PROPERTY(QVariant badge READ badgeForView NOTIFY listsChanged)
    Q_PROPERTY(QAbstractItemModel* chats READ chatsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* publicRooms READ publicRoomsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* invitations READ invitationsModel CONSTANT)

public:
    enum class Section { chats, publicChats };
    Q_ENUM(Section)

    using Threads = QList<Domain::ChatThread>;

    // `clock`'s wall time decides when the public rooms are due again; `sleeper` paces `watch`.
    InboxScreenViewModel(std::shared_ptr<Domain::InboxUseCases> inbox, std::shared_ptr<Support::Clock> clock,
                         std::shared_ptr<Support::Sleeper> sleeper, QObject* parent = nullptr);
    ~InboxScreenViewModel() override;

    // MARK: State

    Section section() const { return m_section; }
    void setSection(Section section);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    Domain::InboxFilter filter() const { return m_filter; }
    void setFilter(Domain::InboxFilter filter);
    const LoadState<Threads>& state() const { return m_state; }
    const Threads& invites() const { return m_invites; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    const QSet<QString>& markedUnread() const { return m_markedUnread; }
    bool isLoadingOlder() const { return m_isLoadingOlder; }
    const QSet<QString>& leftThreads() const { return m_leftThreads; }
    // An older page can be asked for.
    bool hasOlder() const { return m_pages.nextBefore.has_value(); }

    // MARK: Loading

    // Shows the cached chats and rooms at once, then reloads.
    Support::Task<void> onAppear();
    // Reloads, or waits for the reload already running.
    Support::Task<void> refresh();
    // Abandons a running reload and starts a new one.
    Support::Task<void> retry();
    // Another account signed in (none: signed out): its inbox replaces the previous one's.
    Support::Task<void> accountChanged(std::optional<QString> accountId);
    // The next older page; empty pages are skipped, at most three per call.
    Support::Task<void> loadOlder();
    Support::Task<void> loadPublic();
    // Reloads every `interval` (the first one interval after the call) until `token` is cancelled. A zero or
    // negative interval is refused: nothing is polled.
    Support::Task<void> watch(Support::Duration interval, Support::CancelToken token);

    // MARK: Readings

    std::optional<QString> viewerId() const;
    // The chats as shown: local read and unread marks laid over them.
    Threads threads() const;
    // `threads` narrowed by the filter and the search text.
    Threads visibleThreads() const;
    // The public rooms with the local read marks.
    LoadState<Threads> publicThreads() const;
    Threads visiblePublic() const;
    bool isNarrowed() const;
    // Chats the filter passes; the search text does not narrow it.
    int count(Domain::InboxFilter filter) const;
    // Unread chats the viewer has not muted, plus the invitations.
    int unreadCount() const;
    int unreadPublicCount() const;
    // The unread count for the locale, or a star when only public rooms are unread; none when nothing is.
    std::optional<QString> badge() const;
    // The score the viewer still needs to join a room.
    qint64 pointsToJoin(const Domain::ChatThread& room) const;
    // The shown copy of a chat, or the chat itself when it is not shown.
    Domain::ChatThread latest(const Domain::ChatThread& thread) const;

    // MARK: Actions

    void read(const QString& threadId);
    Support::Task<void> setUnread(bool unread, Domain::ChatThread thread);
    // A chat changed elsewhere (the chat screen): shown right after the pinned chats.
    void update(const Domain::ChatThread& thread);
    void didLeave(const QString& threadId);
    Support::Task<void> archive(Domain::ChatThread thread);
    Support::Task<void> setMuted(bool muted, Domain::ChatThread thread);
    Support::Task<void> setPinned(bool pinned, Domain::ChatThread thread);
    // True when the service took the answer.
    Support::Task<bool> answer(Domain::ChatThread invite, bool accept);

    // MARK: QML

    // Polls while the screen shows; false (and nothing started) for a zero or negative interval.
    bool startWatching(Support::Duration interval);
    void stopWatching() { m_polling.stop(); }
    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startRetry();
    Q_INVOKABLE void startLoadOlder();
    Q_INVOKABLE void startLoadPublic();
    Q_INVOKABLE int countFor(const QString& filter) const;
    Q_INVOKABLE int pointsToJoinRoom(const QString& threadId) const;
    Q_INVOKABLE void readChat(const QString& threadId) { read(threadId); }
    Q_INVOKABLE void leftChat(const QString& threadId) { didLeave(threadId); }
    Q_INVOKABLE void startSetUnread(bool unread, const QString& threadId);
    Q_INVOKABLE void startArchive(const QString& threadId);
    Q_INVOKABLE void startSetMuted(bool muted, const QString& threadId);
    Q_INVOKABLE void startSetPinned(bool pinned, const QString& threadId);
    Q_INVOKABLE void startAnswer(const QString& threadId, bool accept);
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString filterName() const;
    void setFilterName(const QString& name);
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QString publicStateKindName() const { return loadKindName(publicThreads().kind()); }
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QVariant viewerIdForView() const;
    QVariant badgeForView() const;
    ChatThreadRowsModel* chatsModel() { return &m_chatRows; }
    ChatThreadRowsModel* publicRoomsModel() { return &m_publicRows; }
    ChatThreadRowsModel* invitationsModel() { return &m_inviteRows; }

Q_SIGNALS:
    void sectionChanged();
    void searchTextChanged();
    void filterChanged();
    void stateChanged();
    void invitesChanged();
    void viewerChanged();
    void failureChanged();
    void markedUnreadChanged();
    void readsChanged();
    void isLoadingOlderChanged();
    void pagesChanged();
    void leftThreadsChanged();
    // Any input of the derived readings changed (lists, marks, search, filter, section, viewer, public rooms).
    void listsChanged();

private:
    Support::Task<void> reload(Support::CancelToken token);
    // Runs the shared reload, or joins the one running.
    Support::Task<void> runReload();

    void setState(LoadState<Threads> state);
    // `empty` for no chats, else `ready` with them.
    void showThreads(const Threads& threads);
    void setInvites(const Threads& invites);
    void setViewer(const std::optional<Domain::Account>& viewer);
    void setMarkedUnread(const QSet<QString>& ids);
    void setReads(const ChatReads& reads);
    void setIsLoadingOlder(bool value);
    void setPages(const InboxPages& pages);
    void setLeftThreads(const QSet<QString>& ids);
    // Marks the latest message of the first shown chat with that id read.
    void markLatestRead(const QString& threadId);
    std::optional<Domain::ChatThread> findThread(const QString& threadId) const;
    void updateRows();

    std::shared_ptr<Domain::InboxUseCases> m_inbox;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    Section m_section = Section::chats;
    QString m_searchText;
    Domain::InboxFilter m_filter = Domain::InboxFilter::all;
    LoadState<Threads> m_state = LoadState<Threads>::loading();
    Threads m_invites;
    std::optional<Domain::Account> m_viewer;
    std::optional<QString> m_failure;
    QSet<QString> m_markedUnread;
    ChatReads m_reads;
    bool m_isLoadingOlder = false;
    InboxPages m_pages;
    PublicChatsLoad m_publicChats;
    JoinedRun m_refreshes;
    // The account whose inbox `state` shows; none until a reload has read the viewer.
    std::optional<QString> m_shownFor;
    QSet<QString> m_leftThreads;
    // Raised whenever the previous account's inbox is cleared: answers to work started before are dropped.
    quint64 m_accountEpoch = 0;

    ChatThreadRowsModel m_chatRows;
    ChatThreadRowsModel m_publicRows;
    ChatThreadRowsModel m_inviteRows;
    PollingJob m_polling;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

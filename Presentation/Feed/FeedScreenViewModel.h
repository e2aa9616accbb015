#pragma once

#include "Domain/Feed/FeaturedUseCases.h"
#include "Domain/Feed/FeedUseCases.h"
#include "Presentation/Feed/FeedList.h"
#include "Presentation/Feed/FeedMemesModel.h"
#include "Presentation/Feed/FeedTab.h"
#include "Presentation/Feed/MemeActions.h"
#include "Presentation/Feed/PostedMemes.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QMap>
#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The main feed screen: four tabs, each with its own list loaded page by page; the featured tab filled from
// featured drops with its status; a periodic check for newer memes; impressions while memes are on screen;
// and a flush of pending votes, impressions and seen marks when the app leaves the foreground. What the screen
// shows is `list`: the tab's server list with the user's fresh posts on top and the app-wide edits applied.
// Per-meme actions go to `actions`. Answers are written to the tab that asked for them; an answer for a list
// that a newer load of the tab replaced is dropped. Confined to the main thread.
class FeedScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY listChanged)
    Q_PROPERTY(bool hasMore READ listHasMore NOTIFY listChanged)
    Q_PROPERTY(bool isLoadingMore READ listIsLoadingMore NOTIFY listChanged)
    Q_PROPERTY(bool loadMoreFailed READ listLoadMoreFailed NOTIFY listChanged)
    Q_PROPERTY(qint64 newCount READ listNewCount NOTIFY listChanged)
    Q_PROPERTY(QVariant featuredNotifies READ featuredNotifiesForView NOTIFY featuredChanged)
    Q_PROPERTY(qint64 featuredUnseen READ featuredUnseen NOTIFY featuredChanged)
    Q_PROPERTY(QVariant nextDrop READ nextDropForView NOTIFY featuredChanged)
    Q_PROPERTY(QAbstractItemModel* memes READ memesModel CONSTANT)

public:
    // A next page is tried this many times, `retryDelay` apart, before the list is marked failed.
    static constexpr int nextPageAttempts = 6;
    // A tab loaded longer ago than this (in seconds) is reloaded when it is picked again.
    static constexpr double staleAfter = 120.0;

    // `posts` may be null (nothing is pinned). `clock` stamps loads; `sleeper` waits between next-page
    // attempts and between checks for new memes (a monotonic clock).
    FeedScreenViewModel(std::shared_ptr<Domain::FeedUseCases> feed, std::shared_ptr<Domain::FeaturedUseCases> featured,
                        std::shared_ptr<MemeActions> actions, std::shared_ptr<PostedMemes> posts,
                        Support::Duration retryDelay, std::shared_ptr<const Support::Clock> clock,
                        std::shared_ptr<Support::Sleeper> sleeper, QObject* parent = nullptr);
    ~FeedScreenViewModel() override;

    FeedTab tab() const { return m_tab; }
    void setTab(FeedTab tab);
    // Each tab's server list and paging state; a tab has no entry until its first load starts.
    const QMap<FeedTab, FeedList>& lists() const { return m_lists; }
    const FeaturedStatus& featured() const { return m_featured; }
    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }
    const std::shared_ptr<PostedMemes>& posts() const { return m_posts; }
    // The current tab's list as the screen shows it (own posts pinned, edits applied). Not cached.
    FeedList list() const;

    // Loads the current tab's first page when the tab was never loaded.
    Support::Task<void> onAppear();
    // Makes `tab` current and reloads it when new memes wait or it is stale.
    Support::Task<void> select(FeedTab tab);
    Support::Task<void> refresh();
    // Fetches the next page when `meme` is one of the last three rows of the current tab.
    Support::Task<void> reached(Domain::FeedMeme meme);
    Support::Task<void> retryNextPage();
    // Refreshes the unseen featured count and the current tab's count of newer memes.
    Support::Task<void> checkForNew();
    // Checks at once, then after every `interval`, until `token` is cancelled.
    Support::Task<void> watchForNew(Support::Duration interval, Support::CancelToken token);
    Support::Task<void> appeared(Domain::FeedMeme meme);
    void disappeared(const Domain::FeedMeme& meme);
    // Flips at once; flips back, with a failure text, when the server refuses.
    Support::Task<void> setFeaturedNotifications(bool on);
    Support::Task<void> appWillResignActive();

    // MARK: QML
    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void reachedAt(int row);
    Q_INVOKABLE void appearedAt(int row);
    Q_INVOKABLE void disappearedAt(int row);
    Q_INVOKABLE void startRetryNextPage();
    Q_INVOKABLE void switchFeaturedNotifications(bool on);
    Q_INVOKABLE void resignActive();
    // Checks for new memes every `intervalMs` while the screen shows; a zero or negative interval checks never.
    Q_INVOKABLE void startWatching(int intervalMs);
    Q_INVOKABLE void stopWatching();
    Q_INVOKABLE void voteAt(int row, bool up);
    Q_INVOKABLE void toggleBookmarkAt(int row);

    QString tabName() const { return rawValue(m_tab); }
    void setTabName(const QString& name);
    QString stateKindName() const { return loadKindName(list().state.kind()); }
    bool listHasMore() const { return list().hasMore; }
    bool listIsLoadingMore() const { return list().isLoadingMore; }
    bool listLoadMoreFailed() const { return list().loadMoreFailed; }
    qint64 listNewCount() const { return list().newCount; }
    QVariant featuredNotifiesForView() const;
    qint64 featuredUnseen() const { return m_featured.unseen; }
    QVariant nextDropForView() const;
    FeedMemesModel* memesModel() { return &m_memes; }

Q_SIGNALS:
    void tabChanged();
    void listsChanged();
    void featuredChanged();
    // Whatever `list` reads changed.
    void listChanged();

private:
    struct Page {
        QList<Domain::FeedMeme> memes;
        bool hasMore = false;
    };
    // What a featured first load found besides its memes.
    struct FeaturedFirst {
        std::optional<Domain::FeaturedDigest> drop;
        std::optional<Support::Date> nextDrop;
        std::optional<bool> notifies;
    };

    Support::Task<void> loadFirstPage(FeedTab tab);
    Support::Task<Page> fetchFirstPage(FeedTab tab, std::shared_ptr<FeaturedFirst> featured);
    // For the featured tab, `olderDrop` receives the drop fetched.
    Support::Task<Page> fetchNextPage(FeedTab tab, qint64 number,
                                      std::shared_ptr<std::optional<Domain::FeaturedDigest>> olderDrop);
    void setEntry(FeedTab tab, const FeedList& list);
    void removeEntry(FeedTab tab);
    void setFeatured(const FeaturedStatus& featured);
    void refreshRows();
    std::optional<Domain::FeedMeme> shownAt(int row) const;

    std::shared_ptr<Domain::FeedUseCases> m_feed;
    std::shared_ptr<Domain::FeaturedUseCases> m_featuredFeed;
    std::shared_ptr<MemeActions> m_actions;
    std::shared_ptr<PostedMemes> m_posts;
    Support::Duration m_retryDelay;
    std::shared_ptr<const Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    FeedTab m_tab = FeedTab::popular;
    QMap<FeedTab, FeedList> m_lists;
    FeaturedStatus m_featured;
    QMap<FeedTab, Support::Date> m_loadedAt;
    // Per tab: raised by every first-page load; answers asked for under an older one are dropped.
    QMap<FeedTab, quint64> m_generations;
    // Per tab: raised by every next-page load, so that only the newest one clears `isLoadingMore`.
    QMap<FeedTab, quint64> m_pageLoads;
    // Per tab: ends the retries of a next page whose list a reload replaces.
    QMap<FeedTab, Support::CancelSource> m_paging;
    Support::CancelSource m_watchCancel;
    FeedMemesModel m_memes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

#pragma once

#include "Domain/Feed/SearchUseCases.h"
#include "Presentation/App/MemeListSource.h"
#include "Presentation/Feed/FeedList.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>

namespace Presentation {

// A screen listing the memes of a search text or a tag, page by page. The list keeps what the server sent and
// shows it through the app-wide overlay of local edits, so a vote or a deletion made anywhere shows here too.
// A failed next page is tried again a few times after a pause. Confined to the main thread.
class MemeListScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY listChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY listChanged)
    Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY listChanged)

public:
    // Attempts at one next page before the screen offers a retry.
    static constexpr int nextPageAttempts = 6;

    MemeListScreenViewModel(MemeListSource source, std::shared_ptr<Domain::SearchUseCases> search,
                            std::shared_ptr<MemeActions> actions, Support::Duration retryDelay,
                            std::shared_ptr<Support::Sleeper> sleeper, QObject* parent = nullptr);
    ~MemeListScreenViewModel() override;

    const MemeListSource& source() const { return m_source; }
    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }
    // What is shown: the server's list with the local edits applied.
    FeedList list() const;
    QString title() const;

    // Loads the first page unless a first load has ended.
    Support::Task<void> onAppear();
    // Loads the first page again; what is shown stays until the answer comes.
    Support::Task<void> refresh();
    // Loads the next page when `meme` is one of the last rows loaded.
    Support::Task<void> reached(Domain::FeedMeme meme);
    // Tries the next page again after it was given up.
    Support::Task<void> retryNextPage();

    QString stateKindName() const { return loadKindName(m_loaded.state.kind()); }
    bool hasMore() const { return m_loaded.hasMore; }
    bool isLoadingMore() const { return m_loaded.isLoadingMore; }
    bool loadMoreFailed() const { return m_loaded.loadMoreFailed; }

Q_SIGNALS:
    // The server's list, its paging or the local edits over it changed.
    void listChanged();

private:
    Support::Task<Domain::FeedPage> loadPage(qint64 page);
    void setLoaded(const FeedList& loaded);
    template<typename Edit>
    void change(Edit edit);

    const MemeListSource m_source;
    std::shared_ptr<Domain::SearchUseCases> m_search;
    std::shared_ptr<MemeActions> m_actions;
    Support::Duration m_retryDelay;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    FeedList m_loaded;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

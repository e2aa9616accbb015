#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace Presentation {

// The GIF-sticker search of the editor's sticker picker: a debounced search of the GIF service's stickers (the
// trending ones for a blank query), a grid that grows page by page as its end comes into view, and a retry after
// a failed search. Confined to the main thread.
class GiphyStickerSearchViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList stickers READ stickersForView NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)

public:
    // Showing one of the grid's last this many stickers asks for the next page.
    static constexpr qsizetype prefetchDistance = 6;

    GiphyStickerSearchViewModel(std::shared_ptr<Domain::EditorUseCases> editor, Support::Duration searchDelay,
                                std::shared_ptr<Support::Sleeper> sleeper, QObject* parent = nullptr);
    ~GiphyStickerSearchViewModel() override;

    const LoadState<QList<Domain::GiphySticker>>& state() const { return m_state; }
    // The search text as typed; a change searches again once typing pauses for the search delay.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool isLoadingMore() const { return m_isLoadingMore; }
    Support::Duration searchDelay() const { return m_searchDelay; }
    // The last page merged into the grid (the first is 0), and whether the service has more after it.
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    // A first-page search has been started and has not settled.
    bool isSearching() const { return m_isSearching; }

    // Starts the first search, without delay, when none has been started; waits for it.
    Support::Task<void> onAppear();
    // Searches again at once (the failed state's button).
    Q_INVOKABLE void retry();
    // A sticker cell came into view: one of the last few asks for the next page.
    void appeared(const Domain::GiphySticker& sticker);

    Q_INVOKABLE void appear();
    Q_INVOKABLE void appearedAt(int index);

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList stickersForView() const;

Q_SIGNALS:
    void queryChanged();
    void stateChanged();
    void isLoadingMoreChanged();

private:
    Support::Task<void> search(bool debounced);
    Support::Task<void> searchFirstPage(Support::Duration delay, QString query, quint64 generation,
                                        Support::CancelToken cancel);
    Support::Task<void> loadMore(QString query, int page, quint64 generation);
    void setState(LoadState<QList<Domain::GiphySticker>> state);
    void setIsLoadingMore(bool value);

    std::shared_ptr<Domain::EditorUseCases> m_editor;
    Support::Duration m_searchDelay;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    LoadState<QList<Domain::GiphySticker>> m_state = LoadState<QList<Domain::GiphySticker>>::loading();
    QString m_query;
    bool m_isLoadingMore = false;
    int m_page = 0;
    bool m_hasMore = false;
    bool m_isSearching = false;
    // Counts searches: a page asked for the grid of an earlier search is dropped, even when the query has come
    // back to the same text meanwhile.
    quint64 m_generation = 0;
    Support::CancelSource m_searchCancel;
    // Next pages are not superseded by a search, only ended with the view model.
    Support::CancelSource m_lifetime;
    // Cleared first thing in the destructor, so that jobs resumed by its cancellations touch nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

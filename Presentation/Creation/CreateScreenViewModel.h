#pragma once

#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Domain/Memes/TemplateUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Creation/CreateCategory.h"
#include "Presentation/Creation/CreateRoute.h"
#include "Presentation/Creation/TemplateListModel.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The create tab: a grid of meme or GIF templates that the user sorts, searches and pages through, the day's
// topic packs, the user's favourite templates, and the ways out of the tab, each a `CreateRoute` that the screen
// presents. Confined to the main thread.
//
// One load runs at a time: each change of category, sort or search text cancels the load (or next page) it
// replaces, so a late answer of an earlier grid is never shown.
class CreateScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString category READ categoryName WRITE setCategoryName NOTIFY categoryChanged)
    Q_PROPERTY(QString sort READ sortName WRITE setSortName NOTIFY sortChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* templates READ templatesModel CONSTANT)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(QVariantList favorites READ favoritesForView NOTIFY favoritesChanged)
    Q_PROPERTY(bool canReview READ canReview NOTIFY canReviewChanged)
    Q_PROPERTY(bool showsSorts READ showsSorts NOTIFY showsSortsChanged)
    Q_PROPERTY(QVariantList topics READ topicsForView NOTIFY topicsChanged)
    Q_PROPERTY(QVariant route READ routeForView NOTIFY routeChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool sortsVisible READ sortsVisible NOTIFY sortsVisibleChanged)
    Q_PROPERTY(bool describeVisible READ describeVisible NOTIFY describeVisibleChanged)
    Q_PROPERTY(bool topicsVisible READ topicsVisible NOTIFY topicsVisibleChanged)
    Q_PROPERTY(bool showsGiphyAttribution READ showsGiphyAttribution NOTIFY showsGiphyAttributionChanged)

public:
    using Switch = std::function<bool()>;

    // Showing one of the grid's last this many templates asks for the next page.
    static constexpr qsizetype prefetchDistance = 6;

    // `searchDelay` is waited on `sleeper` after each change of the search text. The switches are read on the
    // main thread: `showsSorts` once, at first appearance.
    CreateScreenViewModel(std::shared_ptr<Domain::TemplateUseCases> templates,
                          std::shared_ptr<Domain::TemplateSubmissionUseCases> submissions,
                          std::shared_ptr<Support::Sleeper> sleeper, Support::Duration searchDelay, Switch showsSorts,
                          Switch showsTopics, Switch showsDescribe, QObject* parent = nullptr);
    ~CreateScreenViewModel() override;

    CreateCategory category() const { return m_category; }
    void setCategory(CreateCategory category);
    Domain::TemplateSort sort() const { return m_sort; }
    void setSort(Domain::TemplateSort sort);
    // The search text as typed.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<QList<Domain::Template>>& state() const { return m_state; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    const QList<Domain::Template>& favorites() const { return m_favorites; }
    bool canReview() const { return m_canReview; }
    bool showsSorts() const { return m_showsSorts; }
    const QList<Domain::TopicPack>& topics() const { return m_topics; }
    const std::optional<CreateRoute>& route() const { return m_route; }
    void setRoute(const std::optional<CreateRoute>& route);

    // The search text without spaces and tabs at its ends is not empty (line breaks count as text).
    bool isSearching() const;
    bool sortsVisible() const;
    bool describeVisible() const;
    bool topicsVisible() const;
    bool showsGiphyAttribution() const { return m_category == CreateCategory::gifs; }

    // The number of the last page merged into the grid, and whether more follow it.
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    // A load or next page is running.
    bool isLoadRunning() const { return m_loadJob.has_value(); }

    // First appearance: decides whether sorts show, loads the grid, the favourites, the topic packs and the
    // review right. Later calls return at once.
    Support::Task<void> onAppear();
    Support::Task<void> refreshReviewing();
    // Loads the grid again at once.
    void retry() { reload(false); }
    // A grid cell came on screen: near the end of the grid it starts the next page.
    void templateAppeared(const Domain::Template& shown);
    void select(const Domain::Template& chosen);
    void select(const Domain::TopicPack::ReadyMeme& meme);
    // A GIF goes straight to the editor; any other picture is cropped first.
    void pickedPhoto(const QByteArray& picture);
    void pickedVideo(const QUrl& file);
    void cropped(const QByteArray& picture);
    void hidden(const Domain::TopicPack& pack);
    void removed(const Domain::Template& gone);
    // Marks the template at once and asks the server; a refusal puts the old mark back. GIFs cannot be favourites.
    Support::Task<void> toggleFavorite(Domain::Template marked);
    // Returns when the running load or next page (if any) has ended.
    Support::Task<void> waitForLoad();

    // What QML calls.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startRefreshReviewing();
    Q_INVOKABLE void retryLoad() { retry(); }
    Q_INVOKABLE void templateAppearedAt(int index);
    Q_INVOKABLE void selectAt(int index);
    Q_INVOKABLE void selectFavoriteAt(int index);
    Q_INVOKABLE void selectReadyMeme(int topicIndex, int memeIndex);
    Q_INVOKABLE void pickPhoto(const QByteArray& picture) { pickedPhoto(picture); }
    Q_INVOKABLE void pickVideo(const QUrl& file) { pickedVideo(file); }
    Q_INVOKABLE void crop(const QByteArray& picture) { cropped(picture); }
    Q_INVOKABLE void hideTopicAt(int index);
    Q_INVOKABLE void toggleFavoriteAt(int index);
    Q_INVOKABLE void toggleFavoriteOfFavoriteAt(int index);
    // "submitTemplate", "reviewTemplates" or "describeMeme"; any other text changes nothing.
    Q_INVOKABLE void go(const QString& routeKind);
    Q_INVOKABLE void clearRoute() { setRoute(std::nullopt); }

    QString categoryName() const { return rawValue(m_category); }
    void setCategoryName(const QString& name);
    QString sortName() const { return Domain::rawValue(m_sort); }
    void setSortName(const QString& name);
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    TemplateListModel* templatesModel() { return &m_grid; }
    QVariantList favoritesForView() const;
    QVariantList topicsForView() const;
    // The route's kind as text, null without one.
    QVariant routeForView() const;

Q_SIGNALS:
    void categoryChanged();
    void sortChanged();
    void queryChanged();
    void stateChanged();
    void isLoadingMoreChanged();
    void favoritesChanged();
    void canReviewChanged();
    void showsSortsChanged();
    void topicsChanged();
    void routeChanged();
    void isSearchingChanged();
    void sortsVisibleChanged();
    void describeVisibleChanged();
    void topicsVisibleChanged();
    void showsGiphyAttributionChanged();

private:
    // The one load or next page in flight.
    struct LoadJob {
        quint64 generation = 0;
        Support::CancelSource cancel;
        Support::SharedTask<void> done;
    };

    void reload(bool debounced);
    void startJob(const std::function<Support::Task<void>(Support::CancelToken, quint64)>& body);
    void finishJob(quint64 generation);
    Support::Task<void> firstPageLoad(CreateCategory category, QString query, Support::Duration delay,
                                      Support::CancelToken cancel, quint64 generation);
    Support::Task<void> nextPageLoad(Support::CancelToken cancel, quint64 generation);
    Support::Task<Domain::TemplatePage> listing(CreateCategory category, QString query, int page,
                                                Support::CancelToken cancel);
    Support::Task<void> loadFavorites(Support::CancelToken cancel);
    Support::Task<void> loadTopics(Support::CancelToken cancel);
    // Sets the favourite mark of the template in the grid and in `favorites`.
    void applyFavorite(const Domain::Template& marked, bool favorite);

    void setState(LoadState<QList<Domain::Template>> state);
    void setIsLoadingMore(bool value);
    void setFavorites(const QList<Domain::Template>& favorites);
    void setTopics(const QList<Domain::TopicPack>& topics);

    std::shared_ptr<Domain::TemplateUseCases> m_templates;
    std::shared_ptr<Domain::TemplateSubmissionUseCases> m_submissions;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    Support::Duration m_searchDelay;
    Switch m_sortsEnabled;
    Switch m_topicsEnabled;
    Switch m_describeEnabled;

    CreateCategory m_category = CreateCategory::memes;
    Domain::TemplateSort m_sort = Domain::TemplateSort::trending;
    QString m_query;
    LoadState<QList<Domain::Template>> m_state = LoadState<QList<Domain::Template>>::loading();
    bool m_isLoadingMore = false;
    QList<Domain::Template> m_favorites;
    bool m_canReview = false;
    bool m_showsSorts = false;
    QList<Domain::TopicPack> m_topics;
    std::optional<CreateRoute> m_route;

    int m_page = 0;
    bool m_hasMore = false;
    std::optional<LoadJob> m_loadJob;
    quint64 m_jobGeneration = 0;
    bool m_hasAppeared = false;
    TemplateListModel m_grid;

    // Ends the favourites and topics requests of the first appearance when the model goes.
    Support::CancelSource m_appearCancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation

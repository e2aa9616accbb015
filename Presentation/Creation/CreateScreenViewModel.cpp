/*
 * Drives the create tab: it chooses what the template grid asks for from the category, sort and
 * search text, loads the grid a page at a time, and turns the user's choices into a CreateRoute
 * for the screen to present. Grid loads share one job slot: reload cancels the job in it before
 * starting a first-page load, and a next page starts only when the slot is empty. A generation
 * number lets a job clear the slot only while it is still the recorded one. Coroutines copy the
 * m_alive flag and return untouched once it is false.
 */
#include "Presentation/Creation/CreateScreenViewModel.h"
#include "Presentation/Creation/TemplateForView.h"

#include "Domain/Memes/PictureFormat.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Presentation {

using namespace Domain;
using Support::CancelSource;
using Support::CancelToken;
using Support::Observation::assign;
using Support::Observation::derive;
using Support::Observation::mutate;
using Grid = QList<Template>;

namespace {

// A task that finishes at once, awaited by onAppear when topic packs are switched off, so both
// branches are awaited the same way.
Support::Task<void> noTopicsToLoad()
{
    co_return;
}

} // namespace

CreateScreenViewModel::CreateScreenViewModel(std::shared_ptr<TemplateUseCases> templates,
                                             std::shared_ptr<TemplateSubmissionUseCases> submissions,
                                             std::shared_ptr<Support::Sleeper> sleeper, Support::Duration searchDelay,
                                             Switch showsSorts, Switch showsTopics, Switch showsDescribe,
                                             QObject* parent)
    : QObject(parent), m_templates(std::move(templates)), m_submissions(std::move(submissions)),
      m_sleeper(std::move(sleeper)), m_searchDelay(searchDelay), m_sortsEnabled(std::move(showsSorts)),
      m_topicsEnabled(std::move(showsTopics)), m_describeEnabled(std::move(showsDescribe))
{
    using Self = CreateScreenViewModel;
    // Each derived property is tied to the change signals of the values it reads. topicsVisible
    // listens to sortsVisibleChanged, so a category or query change reaches it through that chain.
    derive(this, {&Self::queryChanged}, &Self::isSearchingChanged);
    derive(this, {&Self::showsSortsChanged, &Self::categoryChanged, &Self::queryChanged}, &Self::sortsVisibleChanged);
    derive(this, {&Self::categoryChanged, &Self::queryChanged}, &Self::describeVisibleChanged);
    derive(this, {&Self::sortsVisibleChanged, &Self::sortChanged, &Self::topicsChanged}, &Self::topicsVisibleChanged);
    derive(this, {&Self::categoryChanged}, &Self::showsGiphyAttributionChanged);
}

// Clearing the shared flag makes every suspended coroutine that copied it return without touching
// this object. The cancels then end the appearance loads and whatever grid job holds the slot.
CreateScreenViewModel::~CreateScreenViewModel()
{
    *m_alive = false;
    m_appearCancel.cancel();
    if (m_loadJob)
        m_loadJob->cancel.cancel();
}

// MARK: - Properties

void CreateScreenViewModel::setCategory(CreateCategory category)
{
    // Category and sort changes reload at once; only a query edit waits out the search delay
    // first.
    if (assign(this, m_category, category, &CreateScreenViewModel::categoryChanged))
        reload(false);
}

void CreateScreenViewModel::setSort(TemplateSort sort)
{
    if (assign(this, m_sort, sort, &CreateScreenViewModel::sortChanged))
        reload(false);
}

void CreateScreenViewModel::setQuery(const QString& query)
{
    if (assign(this, m_query, query, &CreateScreenViewModel::queryChanged))
        reload(true);
}

void CreateScreenViewModel::setRoute(const std::optional<CreateRoute>& route)
{
    assign(this, m_route, route, &CreateScreenViewModel::routeChanged);
}

void CreateScreenViewModel::setState(LoadState<Grid> state)
{
    // Every grid state change is mirrored into the row model; a state without a value shows no
    // rows.
    if (assign(this, m_state, std::move(state), &CreateScreenViewModel::stateChanged))
        m_grid.setRows(m_state.value().value_or(Grid{}));
}

void CreateScreenViewModel::setIsLoadingMore(bool value)
{
    assign(this, m_isLoadingMore, value, &CreateScreenViewModel::isLoadingMoreChanged);
}

void CreateScreenViewModel::setFavorites(const QList<Template>& favorites)
{
    assign(this, m_favorites, favorites, &CreateScreenViewModel::favoritesChanged);
}

void CreateScreenViewModel::setTopics(const QList<TopicPack>& topics)
{
    assign(this, m_topics, topics, &CreateScreenViewModel::topicsChanged);
}

bool CreateScreenViewModel::isSearching() const
{
    // A query of only whitespace is not a search, so sorts and describe stay visible for it.
    return !Support::Text::trimmedWhitespace(m_query).isEmpty();
}

bool CreateScreenViewModel::sortsVisible() const
{
    return m_showsSorts && m_category == CreateCategory::memes && !isSearching();
}

bool CreateScreenViewModel::describeVisible() const
{
    return m_describeEnabled() && m_category == CreateCategory::memes && !isSearching();
}

bool CreateScreenViewModel::topicsVisible() const
{
    // Topic packs show only with the trending sort, and only when some were loaded.
    return sortsVisible() && m_sort == TemplateSort::trending && !m_topics.isEmpty();
}

// MARK: - Loading

void CreateScreenViewModel::reload(bool debounced)
{
    // Cancels whatever job holds the slot, a first-page or a next-page load. The cancelled job
    // sees its token and returns before finishJob, so its late answer is dropped.
    if (m_loadJob) {
        m_loadJob->cancel.cancel();
        m_loadJob.reset();
    }
    // A next-page load cancelled above returns before clearing this flag, so it is cleared here.
    setIsLoadingMore(false);
    if (m_category == CreateCategory::photos) {
        // Photos come from the user's own library: nothing to ask for.
        setState(LoadState<Grid>::empty());
        return;
    }
    setState(LoadState<Grid>::loading());
    // Category and query are copied so that a later edit starts its own load instead of changing
    // this one. The sort and the sort switch are read when the request is made.
    const CreateCategory category = m_category;
    const QString query = m_query;
    // A query edit waits m_searchDelay. Each further keystroke reloads and cancels the waiting
    // job, so only the last of a quick run of edits reaches the network.
    const Support::Duration delay = debounced ? m_searchDelay : Support::Duration::zero();
    startJob([this, category, query, delay](CancelToken cancel, quint64 generation) {
        return firstPageLoad(category, query, delay, cancel, generation);
    });
}

void CreateScreenViewModel::startJob(const std::function<Support::Task<void>(CancelToken, quint64)>& body)
{
    // Generations only grow, so a finishing job can tell whether the slot still holds it.
    const quint64 generation = ++m_jobGeneration;
    CancelSource cancel;
    m_loadJob = LoadJob{generation, cancel, {}};
    Support::SharedTask<void> done(body(cancel.token(), generation));
    // A job that ended before it could be recorded has already let go of its slot.
    if (m_loadJob && m_loadJob->generation == generation)
        m_loadJob->done = done;
}

void CreateScreenViewModel::finishJob(quint64 generation)
{
    // Only the job whose generation is recorded may empty the slot. A call with an older
    // generation leaves a newer job in place.
    if (m_loadJob && m_loadJob->generation == generation)
        m_loadJob.reset();
}

Support::Task<TemplatePage> CreateScreenViewModel::listing(CreateCategory category, QString query, int page,
                                                           CancelToken cancel)
{
    // Photos map to memes here, but reload and nextPageLoad both stop before asking for photos.
    const TemplateKind kind = templateKind(category).value_or(TemplateKind::memes);
    // Search text wins over sorting. A query of spaces trims to empty and browses instead.
    if (!Support::Text::trimmedWhitespace(query).isEmpty())
        return m_templates->search(kind, query, page, cancel);
    // m_sort is read when the request is made, so a next page follows the sort in effect at that
    // moment.
    if (category == CreateCategory::memes && m_showsSorts)
        return m_templates->browse(TemplateKind::memes, m_sort, page, cancel);
    return m_templates->browse(kind, page, cancel);
}

Support::Task<void> CreateScreenViewModel::firstPageLoad(CreateCategory category, QString query,
                                                         Support::Duration delay, CancelToken cancel,
                                                         quint64 generation)
{
    // The flag and the use cases are copied so they outlive this object while the coroutine is
    // suspended. Members are touched only after the flag is checked.
    const auto alive = m_alive;
    const auto templates = m_templates;
    const auto sleeper = m_sleeper;
    if (delay > Support::Duration::zero()) {
        try {
            co_await sleeper->sleep(delay, cancel);
        } catch (...) {
            // Only a cancellation ends a wait early; checked below.
        }
        if (!*alive || cancel.isCancelled())
            co_return;
    }

    // The stored first page shows while the network answers; searches have none, not even one of spaces.
    bool showsStored = false;
    if (query.isEmpty()) {
        const TemplateKind kind = templateKind(category).value_or(TemplateKind::memes);
        std::optional<TemplatePage> stored;
        try {
            // The stored page is looked up the way listing will ask for the network page: by sort
            // for memes when sorts show.
            if (category == CreateCategory::memes && m_showsSorts)
                stored = co_await templates->savedFirstPage(TemplateKind::memes, m_sort);
            else
                stored = co_await templates->savedFirstPage(kind);
        } catch (...) {
            // No stored page; the network answers alone.
        }
        if (!*alive || cancel.isCancelled())
            co_return;
        // An empty stored page is not shown, so the grid stays in its loading state until the
        // network answers.
        if (stored && !stored->templates.isEmpty()) {
            setState(LoadState<Grid>::ready(stored->templates));
            showsStored = true;
        }
    }

    std::optional<TemplatePage> page;
    std::exception_ptr failure;
    try {
        page = co_await listing(category, query, 0, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // A replaced load is dropped whole: its successor owns the grid and the job slot.
    if (!*alive || cancel.isCancelled())
        co_return;
    // The slot is freed before the state is set, so a prefetch started by the new rows is not
    // refused for a busy slot.
    finishJob(generation);
    if (page) {
        // A network first page restarts paging at 0 and replaces any stored page shown before it.
        m_page = 0;
        m_hasMore = page->hasMore;
        // An empty answer shows the empty state, even over a stored page that was on screen.
        setState(page->templates.isEmpty() ? LoadState<Grid>::empty() : LoadState<Grid>::ready(page->templates));
        co_return;
    }
    // A cancellation from below is never a failure to show; whatever is shown stays.
    if (Support::isCancellation(failure))
        co_return;
    // With a stored page on screen, a failed refresh keeps it; otherwise the grid shows the
    // failure.
    if (!showsStored)
        setState(LoadState<Grid>::failed());
}

void CreateScreenViewModel::templateAppeared(const Template& shown)
{
    // A prefetch is refused while a page is loading, while any job holds the slot, and once the
    // last page said there is no more.
    if (!m_hasMore || m_isLoadingMore || m_loadJob || !m_state.isReady())
        return;
    const Grid& grid = *m_state.value();
    const qsizetype position = grid.indexOf(shown);
    // Only templates in the last prefetchDistance positions start a load; with 40 rows the trigger
    // begins at 40 − prefetchDistance. A template no longer in the grid gives −1 and is ignored.
    if (position < 0 || position < grid.size() - prefetchDistance)
        return;
    startJob([this](CancelToken cancel, quint64 generation) { return nextPageLoad(cancel, generation); });
}

Support::Task<void> CreateScreenViewModel::nextPageLoad(CancelToken cancel, quint64 generation)
{
    // The job frees its slot before its first suspension and leaves the photo grid as it is.
    if (m_category == CreateCategory::photos) {
        finishJob(generation);
        co_return;
    }
    const auto alive = m_alive;
    setIsLoadingMore(true);
    std::optional<TemplatePage> page;
    try {
        // Category, query and sort are read live. Any change to them reloads, which cancels this
        // job.
        page = co_await listing(m_category, m_query, m_page + 1, cancel);
    } catch (...) {
        // The same page is asked for again when a cell near the end next appears.
    }
    // The reload that cancelled this page has reset the flag and owns the job slot.
    if (!*alive || cancel.isCancelled())
        co_return;
    setIsLoadingMore(false);
    finishJob(generation);
    // A page that arrives after the grid left the ready state, for example after a removal emptied
    // it, is dropped without advancing m_page.
    if (!page || !m_state.isReady())
        co_return;
    ++m_page;
    m_hasMore = page->hasMore;
    Grid grid = *m_state.value();
    // Templates already shown are skipped by id, so a page that overlaps earlier ones adds no
    // second cell. New templates go at the end, which the row model reports as an insert rather
    // than a reset.
    QSet<Template::Source> shownIds;
    shownIds.reserve(grid.size());
    for (const Template& known : grid)
        shownIds.insert(known.id());
    for (const Template& arriving : page->templates) {
        if (!shownIds.contains(arriving.id()))
            grid.append(arriving);
    }
    setState(LoadState<Grid>::ready(std::move(grid)));
}

Support::Task<void> CreateScreenViewModel::waitForLoad()
{
    if (!m_loadJob)
        co_return;
    // The shared task is copied first because the slot may be emptied or refilled while waiting. A
    // load started after this call is not waited for.
    const Support::SharedTask<void> done = m_loadJob->done;
    try {
        co_await done;
    } catch (...) {
        // A load reports through the state, never to its waiters.
    }
}

// MARK: - First appearance

Support::Task<void> CreateScreenViewModel::onAppear()
{
    // Runs once per view model; every later appearance returns here.
    if (m_hasAppeared)
        co_return;
    m_hasAppeared = true;
    const auto alive = m_alive;
    // The sort switch is read once, before the first load, because listing and the stored-page
    // lookup choose a sorted browse by it.
    assign(this, m_showsSorts, m_sortsEnabled(), &CreateScreenViewModel::showsSortsChanged);
    reload(false);

    const CancelToken cancel = m_appearCancel.token();
    Support::Task<void> favorites = loadFavorites(cancel);
    // The favourites and topic tasks are created before the review check is awaited, then all
    // three are awaited in turn. Each sets its own property only while the object lives.
    Support::Task<void> topics = m_topicsEnabled() ? loadTopics(cancel) : noTopicsToLoad();
    co_await refreshReviewing();
    co_await std::move(favorites);
    co_await std::move(topics);
    // The loads above check the flag themselves; this check guards waitForLoad, which reads the
    // job slot.
    if (!*alive)
        co_return;
    // The caller's await ends only after the grid load running now has finished.
    co_await waitForLoad();
}

Support::Task<void> CreateScreenViewModel::loadFavorites(CancelToken cancel)
{
    const auto alive = m_alive;
    const auto templates = m_templates;
    QList<Template> favorites;
    try {
        favorites = co_await templates->favorites(cancel);
    } catch (...) {
        // Shown as no favourites.
    }
    // Runs even after a failed request, so earlier favourites are replaced by an empty list.
    if (*alive)
        setFavorites(favorites);
}

Support::Task<void> CreateScreenViewModel::loadTopics(CancelToken cancel)
{
    const auto alive = m_alive;
    const auto templates = m_templates;
    QList<TopicPack> topics;
    try {
        topics = co_await templates->topics(cancel);
    } catch (...) {
        // Shown as no topic packs.
    }
    if (*alive)
        setTopics(topics);
}

Support::Task<void> CreateScreenViewModel::refreshReviewing()
{
    const auto alive = m_alive;
    const auto submissions = m_submissions;
    bool canReview = false;
    try {
        // No cancel token is passed, so destruction does not stop this request; the flag check
        // keeps its answer from reaching a destroyed object.
        canReview = co_await submissions->canReview();
    } catch (...) {
        // Without an answer the user may not review.
    }
    if (*alive)
        assign(this, m_canReview, canReview, &CreateScreenViewModel::canReviewChanged);
}

// MARK: - Choosing

void CreateScreenViewModel::select(const Template& chosen)
{
    setRoute(CreateRoute::editor(CreationStart::fromTemplate(chosen)));
}

void CreateScreenViewModel::select(const TopicPack::ReadyMeme& meme)
{
    setRoute(CreateRoute::editor(CreationStart::readyMeme(meme.template_, meme.captions)));
}

void CreateScreenViewModel::pickedPhoto(const QByteArray& picture)
{
    // Cropping would flatten a GIF's animation.
    if (PictureFormat::isGIF(picture))
        setRoute(CreateRoute::editor(CreationStart::photo(picture)));
    else
        setRoute(CreateRoute::crop(picture));
}

void CreateScreenViewModel::pickedVideo(const QUrl& file)
{
    setRoute(CreateRoute::editor(CreationStart::video(file)));
}

void CreateScreenViewModel::cropped(const QByteArray& picture)
{
    // A cropped picture opens the editor as a photo, the same start a picked GIF gets without
    // cropping.
    setRoute(CreateRoute::editor(CreationStart::photo(picture)));
}

void CreateScreenViewModel::hidden(const TopicPack& pack)
{
    // Only the shown list changes; no use case is called.
    mutate(this, m_topics, [&](QList<TopicPack>& topics) {
        topics.removeIf([&](const TopicPack& shown) { return shown.id == pack.id; });
    }, &CreateScreenViewModel::topicsChanged);
}

void CreateScreenViewModel::removed(const Template& gone)
{
    if (m_state.isReady()) {
        Grid rest = *m_state.value();
        rest.removeIf([&](const Template& shown) { return shown.id() == gone.id(); });
        // Removing the last grid template switches to the empty state rather than leaving an empty
        // ready list.
        setState(rest.isEmpty() ? LoadState<Grid>::empty() : LoadState<Grid>::ready(std::move(rest)));
    }
    mutate(this, m_favorites, [&](QList<Template>& favorites) {
        favorites.removeIf([&](const Template& shown) { return shown.id() == gone.id(); });
    }, &CreateScreenViewModel::favoritesChanged);
}

// MARK: - Favourites

void CreateScreenViewModel::applyFavorite(const Template& marked, bool favorite)
{
    // Serves both to show a favourite change at once and to undo it. The grid keeps the template
    // where it is, while favourites move a marked template to the front.
    if (m_state.isReady()) {
        Grid grid = *m_state.value();
        const auto found = std::find_if(grid.begin(), grid.end(),
                                        [&](const Template& shown) { return shown.id() == marked.id(); });
        if (found != grid.end()) {
            found->isFavorite = favorite;
            setState(LoadState<Grid>::ready(std::move(grid)));
        }
    }
    mutate(this, m_favorites, [&](QList<Template>& favorites) {
        // For example, with favourites [A, B, C], marking C gives [C, A, B] and unmarking B gives
        // [A, C].
        favorites.removeIf([&](const Template& shown) { return shown.id() == marked.id(); });
        if (favorite) {
            Template first = marked;
            first.isFavorite = true;
            favorites.prepend(first);
        }
    }, &CreateScreenViewModel::favoritesChanged);
}

Support::Task<void> CreateScreenViewModel::toggleFavorite(Template marked)
{
    // Giphy templates cannot be marked, and nothing changes for them.
    if (marked.source.asGiphy())
        co_return;
    // The flag is flipped from the template as the caller passed it, not as the grid now holds it.
    const bool favorite = !marked.isFavorite;
    const auto alive = m_alive;
    const auto templates = m_templates;
    // The change shows before the request is sent. Any failure, a cancellation included, undoes
    // it.
    applyFavorite(marked, favorite);
    bool refused = false;
    try {
        co_await templates->setFavorite(favorite, marked);
    } catch (...) {
        refused = true;
    }
    // An undone unmark puts the template back at the front: with favourites [A, B, C], a failed
    // unmark of B leaves [B, A, C].
    if (*alive && refused)
        applyFavorite(marked, !favorite);
}

// MARK: - QML

void CreateScreenViewModel::appear()
{
    Support::spawn(onAppear());
}

void CreateScreenViewModel::startRefreshReviewing()
{
    Support::spawn(refreshReviewing());
}

void CreateScreenViewModel::templateAppearedAt(int index)
{
    // Indexes from the view are checked against the current grid, so a stale index after the grid
    // shrank does nothing.
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        templateAppeared(m_state.value()->at(index));
}

void CreateScreenViewModel::selectAt(int index)
{
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        select(m_state.value()->at(index));
}

void CreateScreenViewModel::selectFavoriteAt(int index)
{
    if (index >= 0 && index < m_favorites.size())
        select(m_favorites.at(index));
}

void CreateScreenViewModel::selectReadyMeme(int topicIndex, int memeIndex)
{
    if (topicIndex < 0 || topicIndex >= m_topics.size())
        return;
    const QList<TopicPack::ReadyMeme>& memes = m_topics.at(topicIndex).memes;
    if (memeIndex >= 0 && memeIndex < memes.size())
        select(memes.at(memeIndex));
}

void CreateScreenViewModel::hideTopicAt(int index)
{
    if (index >= 0 && index < m_topics.size())
        hidden(m_topics.at(index));
}

void CreateScreenViewModel::toggleFavoriteAt(int index)
{
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        Support::spawn(toggleFavorite(m_state.value()->at(index)));
}

void CreateScreenViewModel::toggleFavoriteOfFavoriteAt(int index)
{
    if (index >= 0 && index < m_favorites.size())
        Support::spawn(toggleFavorite(m_favorites.at(index)));
}

void CreateScreenViewModel::go(const QString& routeKind)
{
    const auto kind = createRouteKindFromRawValue(routeKind);
    // Only the routes that need no payload can be opened by name. "editor", "crop" and unknown
    // names do nothing; an absent kind compares unequal to every kind, so the dereference below is
    // reached only with a value.
    if (kind == CreateRoute::Kind::submitTemplate || kind == CreateRoute::Kind::reviewTemplates
        || kind == CreateRoute::Kind::describeMeme)
        setRoute(CreateRoute::of(*kind));
}

void CreateScreenViewModel::setCategoryName(const QString& name)
{
    // Unknown names leave the category unchanged.
    if (const auto category = createCategoryFromRawValue(name))
        setCategory(*category);
}

void CreateScreenViewModel::setSortName(const QString& name)
{
    // Unknown names leave the sort unchanged.
    if (const auto sort = templateSortFromRawValue(name))
        setSort(*sort);
}

QVariantList CreateScreenViewModel::favoritesForView() const
{
    QVariantList result;
    for (const Template& favorite : m_favorites)
        result.append(templateForView(favorite));
    return result;
}

QVariantList CreateScreenViewModel::topicsForView() const
{
    QVariantList result;
    for (const TopicPack& pack : m_topics) {
        QVariantList memes;
        for (const TopicPack::ReadyMeme& meme : pack.memes) {
            memes.append(readyMemeForView(meme));
        }
        // Each pack becomes a map with keys label, emoji and memes, the memes already shaped for
        // the view.
        result.append(QVariantMap{{"label", pack.label}, {"emoji", pack.emoji}, {"memes", memes}});
    }
    return result;
}

QVariant CreateScreenViewModel::routeForView() const
{
    // Only the kind reaches the view. The editor's start and the crop picture stay in m_route, and
    // no route gives a null variant.
    return m_route ? QVariant(rawValue(m_route->kind)) : QVariant();
}

} // namespace Presentation

/*
 * Backs the chat meme picker. `select` switches the source and either shows that source's kept
 * list at once or calls `load`, which fetches through `fetch` (profile lists or search) or, for
 * today, through `loadTopics`. Each finished list is kept per source in `m_loaded`, and a
 * per-source generation counter lets only the newest load of the current source show or keep its
 * answer. Pictures of ready memes are made one at a time, with `m_drawing` holding the id being
 * drawn. Every wait copies `m_alive` and the use cases first, so an answer arriving after
 * destruction is dropped.
 */
#include "Presentation/Chat/MemePickerViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"

namespace Presentation {

using Domain::FeedMeme;
using Support::Observation::assign;
using Memes = MemePickerViewModel::Memes;
using Topics = MemePickerViewModel::Topics;

// Each source's raw text, used by the view and read back by `memePickerSource`.
QString rawValue(MemePickerSource source)
{
    switch (source) {
    case MemePickerSource::mine:
        return QStringLiteral("mine");
    case MemePickerSource::today:
        return QStringLiteral("today");
    case MemePickerSource::favourites:
        return QStringLiteral("favourites");
    case MemePickerSource::laughed:
        return QStringLiteral("laughed");
    case MemePickerSource::search:
        return QStringLiteral("search");
    }
    return {};
}

// Tries every source in turn; any text not exactly equal to one raw value, case variants included,
// gives none.
std::optional<MemePickerSource> memePickerSource(QStringView rawValue)
{
    for (const MemePickerSource source : {MemePickerSource::mine, MemePickerSource::today, MemePickerSource::favourites,
                                          MemePickerSource::laughed, MemePickerSource::search}) {
        if (rawValue == Presentation::rawValue(source))
            return source;
    }
    return std::nullopt;
}

MemePickerViewModel::MemePickerViewModel(std::shared_ptr<Domain::ProfileUseCases> profiles,
                                         std::shared_ptr<Domain::SearchUseCases> search,
                                         std::shared_ptr<Domain::TodayMemes> today, QObject* parent)
    : QObject(parent), m_profiles(std::move(profiles)), m_search(std::move(search)), m_today(std::move(today))
{
}

MemePickerViewModel::~MemePickerViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void MemePickerViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &MemePickerViewModel::queryChanged);
}

void MemePickerViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &MemePickerViewModel::failureChanged);
}

void MemePickerViewModel::setSource(MemePickerSource source)
{
    assign(this, m_source, source, &MemePickerViewModel::sourceChanged);
}

void MemePickerViewModel::setState(LoadState<Memes> state)
{
    assign(this, m_state, std::move(state), &MemePickerViewModel::stateChanged);
}

void MemePickerViewModel::setTopics(LoadState<Topics> topics)
{
    assign(this, m_topics, std::move(topics), &MemePickerViewModel::topicsChanged);
}

void MemePickerViewModel::setDrawing(const std::optional<QString>& drawing)
{
    assign(this, m_drawing, drawing, &MemePickerViewModel::drawingChanged);
}

// Mine, favourites and laughed are always offered; today and search only when their use cases were
// given, e.g. without `today` the list is mine, favourites, laughed, search.
QList<MemePickerSource> MemePickerViewModel::sources() const
{
    QList<MemePickerSource> offered{MemePickerSource::mine};
    if (m_today)
        offered.append(MemePickerSource::today);
    offered.append({MemePickerSource::favourites, MemePickerSource::laughed});
    if (m_search)
        offered.append(MemePickerSource::search);
    return offered;
}

QStringList MemePickerViewModel::sourceNames() const
{
    QStringList names;
    for (const MemePickerSource source : sources())
        names.append(rawValue(source));
    return names;
}

// A state that is not ready, such as loading or failed, gives no rows.
QVariantList MemePickerViewModel::memesForView() const
{
    QVariantList rows;
    for (const FeedMeme& meme : m_state.value().value_or(Memes{})) {
        rows.append(QVariantMap{{QStringLiteral("memeId"), meme.id},
                                {QStringLiteral("caption"), optionalTextForView(meme.caption)}});
    }
    return rows;
}

QVariant MemePickerViewModel::drawingForView() const
{
    return optionalTextForView(m_drawing);
}

QVariant MemePickerViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void MemePickerViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

// MARK: - Loading

Support::Task<void> MemePickerViewModel::select(MemePickerSource source)
{
    // The source is switched before any wait, so a load of the previous source that ends later
    // sees `m_source` changed and drops its answer.
    setSource(source);
    if (source == MemePickerSource::today) {
        // Today shows topics rather than `m_state`; ready topics are not fetched again on
        // switching back.
        if (!m_topics.isReady())
            co_await load();
        co_return;
    }
    // A kept list is shown without fetching; a kept empty list shows as the empty state.
    const auto kept = m_loaded.constFind(source);
    if (kept != m_loaded.constEnd()) {
        setState(kept->isEmpty() ? LoadState<Memes>::empty() : LoadState<Memes>::ready(*kept));
        co_return;
    }
    co_await load();
}

Support::Task<void> MemePickerViewModel::load()
{
    const MemePickerSource source = m_source;
    // Every load of a source, also one that asks nothing, outdates the loads of that source before it.
    const quint64 generation = ++m_loadGenerations[source];
    const QString query = Support::Text::trimmedWhitespace(m_query);
    // A blank search asks nothing: text of whitespace alone counts as empty.
    if (source == MemePickerSource::search && query.isEmpty()) {
        setState(LoadState<Memes>::empty());
        co_return;
    }
    if (source == MemePickerSource::today) {
        co_await loadTopics();
        co_return;
    }
    // With a kept list the old memes stay on screen while the new ones load.
    if (!m_loaded.contains(source))
        setState(LoadState<Memes>::loading());

    const auto alive = m_alive;
    std::optional<Memes> memes;
    try {
        memes = co_await fetch(source, query);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown as the failed state below; the kept list of the source stays kept.
    }
    // A list for a source the user left, or for an older search text, is neither shown nor kept.
    if (!*alive || m_source != source || m_loadGenerations.value(source) != generation)
        co_return;
    // The fresh list replaces the kept one, even when empty, so switching back shows it.
    if (memes) {
        m_loaded.insert(source, *memes);
        setState(memes->isEmpty() ? LoadState<Memes>::empty() : LoadState<Memes>::ready(*memes));
    } else {
        setState(LoadState<Memes>::failed());
    }
}

// Only the first page of a source is fetched; a missing search service or no signed-in account
// gives an empty list rather than an error.
Support::Task<Memes> MemePickerViewModel::fetch(MemePickerSource source, QString query)
{
    const auto profiles = m_profiles;
    const auto search = m_search;
    if (source == MemePickerSource::today)
        co_return Memes{};
    if (source == MemePickerSource::search) {
        if (!search)
            co_return Memes{};
        const Domain::FeedPage page = co_await search->memesMatching(query, 0);
        co_return page.memes;
    }
    const std::optional<Domain::Account> me = co_await profiles->me();
    if (!me)
        co_return Memes{};
    // Laughed shares the voted list; only memes the viewer voted up are kept from it.
    const Domain::ProfileList list = source == MemePickerSource::mine         ? Domain::ProfileList::memes
                                     : source == MemePickerSource::favourites ? Domain::ProfileList::favourites
                                                                              : Domain::ProfileList::voted;
    const Domain::FeedPage page = co_await profiles->memes(list, *me, 0, Domain::ProfileMemeSort::new_);
    Memes memes = page.memes;
    if (source == MemePickerSource::laughed)
        memes.removeIf([](const FeedMeme& meme) { return meme.yourVote != Domain::VoteChoice::up; });
    co_return memes;
}

Support::Task<void> MemePickerViewModel::loadTopics()
{
    if (!m_today)
        co_return;
    const auto alive = m_alive;
    const auto today = m_today;
    // Only an empty or failed state turns to loading; ready topics stay shown while they reload.
    if (m_topics.kind() == LoadKind::empty || m_topics.kind() == LoadKind::failed)
        setTopics(LoadState<Topics>::loading());
    std::optional<Topics> topics;
    try {
        topics = co_await today->topics();
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // A shown list of topics stays.
    }
    if (!*alive)
        co_return;
    // A failed fetch keeps ready topics on screen; otherwise it shows the failed state.
    if (!topics) {
        if (!m_topics.isReady())
            setTopics(LoadState<Topics>::failed());
        co_return;
    }
    // Topics without memes are dropped; when none remain the state is empty.
    Topics withMemes = *topics;
    withMemes.removeIf([](const Domain::TopicPack& topic) { return topic.memes.isEmpty(); });
    setTopics(withMemes.isEmpty() ? LoadState<Topics>::empty() : LoadState<Topics>::ready(withMemes));
}

// MARK: - Pictures

Support::Task<std::optional<QByteArray>> MemePickerViewModel::picture(Domain::TopicPack::ReadyMeme meme)
{
    // Refused while another picture is being made, so at most one is drawn at a time.
    if (!m_today || m_drawing)
        co_return std::nullopt;
    const auto alive = m_alive;
    const auto today = m_today;
    // The meme id marks the drawing in progress and blocks further requests until cleared below.
    setDrawing(meme.id);
    std::optional<QByteArray> data;
    bool cancelled = false;
    try {
        data = co_await today->picture(meme);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
    }
    if (!*alive)
        co_return std::nullopt;
    // A cancelled drawing ends silently; any other missing picture shows the failure message.
    if (!data && !cancelled)
        setFailure(Support::Localization::text("Couldn't make that meme. Try another."));
    // Cleared on every ending except destruction, letting the next picture start.
    setDrawing(std::nullopt);
    co_return data;
}

// MARK: - QML

void MemePickerViewModel::startSelect(const QString& source)
{
    // Names that do not parse, or that name a source not offered, are ignored; the selection runs
    // detached.
    if (const std::optional<MemePickerSource> chosen = memePickerSource(source); chosen && sources().contains(*chosen))
        Support::spawn(select(*chosen));
}

void MemePickerViewModel::startLoad()
{
    Support::spawn(load());
}

} // namespace Presentation

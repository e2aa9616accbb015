/*
 * Drives the search screen from the field text. `startQueryChanged` cancels the previous run's
 * source and starts `queryChanged`, which pauses on the sleeper, runs the tag and people lookups
 * together and publishes them only if the text is still the same. `onAppear` loads the popular
 * tags while none are held. `submit` turns the text into a meme list, fetching tags when the held
 * matches are stale.
 */
#include "Presentation/App/SearchScreenViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::Account;
using Domain::MemeTag;
using Domain::SearchUseCasesImpl;
using Support::Observation::assign;

SearchScreenViewModel::SearchScreenViewModel(std::shared_ptr<Domain::SearchUseCases> search, FindPeople people,
                                             Support::Duration debounce, std::shared_ptr<Support::Sleeper> sleeper,
                                             QObject* parent)
    : QObject(parent), m_search(std::move(search)), m_findPeople(std::move(people)), m_debounce(debounce),
      m_sleeper(std::move(sleeper))
{
}

SearchScreenViewModel::~SearchScreenViewModel()
{
    *m_alive = false;
    // Cancels a run still in its pause; the cleared flag stops any run past it.
    if (m_pendingRun)
        m_pendingRun->cancel();
}

void SearchScreenViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &SearchScreenViewModel::queryTextChanged);
}

void SearchScreenViewModel::setPopular(const QList<MemeTag>& popular)
{
    assign(this, m_popular, popular, &SearchScreenViewModel::popularChanged);
}

void SearchScreenViewModel::setMatches(const QList<MemeTag>& matches)
{
    assign(this, m_matches, matches, &SearchScreenViewModel::matchesChanged);
}

void SearchScreenViewModel::setPeople(const QList<Account>& people)
{
    assign(this, m_people, people, &SearchScreenViewModel::peopleChanged);
}

void SearchScreenViewModel::setMatchedQuery(const QString& matchedQuery)
{
    assign(this, m_matchedQuery, matchedQuery, &SearchScreenViewModel::matchedQueryChanged);
}

bool SearchScreenViewModel::offersMemeSearch() const
{
    const QString term = trimmed();
    // "cats" offers a meme search; "@bob", a tag-only text and an empty field do not.
    return !term.isEmpty() && !SearchUseCasesImpl::isTagOnly(term) && !isPeopleOnly(term);
}

Support::Task<void> SearchScreenViewModel::onAppear()
{
    // An empty answer leaves the list empty, so the next appearance asks again.
    if (!m_popular.isEmpty())
        co_return;
    const auto alive = m_alive;
    const auto search = m_search;
    const QList<MemeTag> tags = co_await search->popularTags();
    if (*alive)
        setPopular(tags);
}

Support::Task<void> SearchScreenViewModel::queryChanged(Support::CancelToken cancel)
{
    const QString term = trimmed();
    // An empty field clears at once, without the pause.
    if (term.isEmpty()) {
        setMatches({});
        setPeople({});
        setMatchedQuery(QString());
        co_return;
    }
    const auto alive = m_alive;
    const auto search = m_search;
    const FindPeople findPeople = m_findPeople;
    const auto sleeper = m_sleeper;
    try {
        co_await sleeper->sleep(m_debounce, cancel);
    } catch (const Support::CancellationError&) {
        // A newer text took over during the pause.
    }
    if (!*alive || cancel.isCancelled())
        co_return;

    // Both lookups start before either is awaited, so they run at the same time.
    const bool peopleOnly = isPeopleOnly(term);
    const bool tagOnly = SearchUseCasesImpl::isTagOnly(term);
    // Each skipped lookup becomes a task that finishes with an empty list: "@bob" asks only for
    // people, and a tag-only text asks only for tags.
    Support::Task<QList<MemeTag>> tagLookup = peopleOnly ? []() -> Support::Task<QList<MemeTag>> { co_return {}; }()
                                                         : search->tagsMatching(term);
    Support::Task<QList<Account>> peopleLookup = tagOnly || !findPeople
                                                     ? []() -> Support::Task<QList<Account>> { co_return {}; }()
                                                     : findPeople(term);
    const QList<MemeTag> tags = co_await std::move(tagLookup);
    QList<Account> found = co_await std::move(peopleLookup);
    // Typing "cat" and then "cats" during the lookups drops the answer for "cat"; the cancel only
    // reaches the pause.
    if (!*alive || trimmed() != term)
        co_return;
    // Twelve accounts found leave the first eight.
    if (found.size() > peopleShown)
        found.resize(peopleShown);
    setMatches(tags);
    setPeople(found);
    setMatchedQuery(term);
}

Support::Task<std::optional<MemeListSource>> SearchScreenViewModel::submit()
{
    const QString term = trimmed();
    if (term.isEmpty() || isPeopleOnly(term))
        co_return std::nullopt;
    if (!SearchUseCasesImpl::isTagOnly(term))
        co_return MemeListSource::search(term);
    // The held matches belong to another text, or there are none, so they are fetched for this
    // one.
    if (m_matchedQuery != term) {
        const auto alive = m_alive;
        const auto search = m_search;
        const QList<MemeTag> tags = co_await search->tagsMatching(term);
        if (!*alive)
            co_return std::nullopt;
        setMatches(tags);
        setMatchedQuery(term);
    }
    const QString name = SearchUseCasesImpl::tagText(term);
    // A tag whose text equals the term's tag text wins; otherwise the first match is used, and
    // with no matches there is none.
    for (const MemeTag& tag : m_matches) {
        if (tag.text == name)
            co_return MemeListSource::tag(tag);
    }
    if (!m_matches.isEmpty())
        co_return MemeListSource::tag(m_matches.first());
    co_return std::nullopt;
}

void SearchScreenViewModel::startAppear()
{
    Support::spawn(onAppear());
}

void SearchScreenViewModel::startQueryChanged()
{
    if (m_pendingRun)
        m_pendingRun->cancel();
    // Each run gets a fresh source; the one it replaces was cancelled above.
    m_pendingRun.emplace();
    Support::spawn(queryChanged(m_pendingRun->token()));
}

} // namespace Presentation

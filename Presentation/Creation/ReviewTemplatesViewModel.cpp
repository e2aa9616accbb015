/*
 * Drives the screen where submitted templates are reviewed: it loads the review queue page by
 * page, lets the user approve or reject a row or sweep away declined ones, and reports what
 * happened. load() takes a new generation number, and any answer from an earlier load, or from a
 * page fetch begun before it, is dropped on arrival. Each coroutine keeps a copy of m_alive and
 * returns on resume once the object is gone. A row leaves the list only after its use case
 * answers, and the list is read again at that moment rather than captured before the await.
 * outcomeMessage is built from the last outcome and the removed count, and outcomeShown clears
 * both.
 */
#include "Presentation/Creation/ReviewTemplatesViewModel.h"

#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QSet>

namespace Presentation {

using Domain::ReviewOutcome;
using Domain::Template;
using Support::Observation::assign;
using Support::Observation::derive;
using Queue = QList<Template>;

ReviewTemplatesViewModel::ReviewTemplatesViewModel(std::shared_ptr<Domain::TemplateSubmissionUseCases> submissions,
                                                   QObject* parent)
    : QObject(parent), m_submissions(std::move(submissions))
{
    using Self = ReviewTemplatesViewModel;
    // Any change to either value that the message is built from also raises outcomeMessageChanged.
    derive(this, {&Self::lastOutcomeChanged, &Self::removedCountChanged}, &Self::outcomeMessageChanged);
}

// Suspended coroutines hold a copy of this flag, so after destruction they return on resume
// instead of touching this object.
ReviewTemplatesViewModel::~ReviewTemplatesViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void ReviewTemplatesViewModel::setState(LoadState<Queue> state)
{
    // The row model is refreshed only when the state really changes; a state without a value
    // (loading, failed, empty) clears the rows.
    if (assign(this, m_state, std::move(state), &ReviewTemplatesViewModel::stateChanged))
        m_rows.setRows(m_state.value().value_or(Queue{}));
}

void ReviewTemplatesViewModel::setHasMore(bool value)
{
    assign(this, m_hasMore, value, &ReviewTemplatesViewModel::hasMoreChanged);
}

void ReviewTemplatesViewModel::setIsLoadingMore(bool value)
{
    assign(this, m_isLoadingMore, value, &ReviewTemplatesViewModel::isLoadingMoreChanged);
}

void ReviewTemplatesViewModel::setLastOutcome(std::optional<ReviewOutcome> outcome)
{
    assign(this, m_lastOutcome, outcome, &ReviewTemplatesViewModel::lastOutcomeChanged);
}

void ReviewTemplatesViewModel::setRemovedCount(std::optional<qsizetype> count)
{
    assign(this, m_removedCount, count, &ReviewTemplatesViewModel::removedCountChanged);
}

void ReviewTemplatesViewModel::setActionFailed(bool failed)
{
    assign(this, m_actionFailed, failed, &ReviewTemplatesViewModel::actionFailedChanged);
}

std::optional<QString> ReviewTemplatesViewModel::outcomeMessage() const
{
    // A sweep's count goes before a single review outcome, and a count of zero has its own
    // wording.
    if (m_removedCount) {
        if (*m_removedCount > 0)
            return Support::Localization::text("Removed %1 declined", QString::number(*m_removedCount));
        return Support::Localization::text("Nothing declined enough to remove");
    }
    if (!m_lastOutcome)
        return std::nullopt;
    switch (*m_lastOutcome) {
    case ReviewOutcome::voted:
        return Support::Localization::text("Vote counted 🗳️");
    case ReviewOutcome::published:
        return Support::Localization::text("Published! 🎉");
    case ReviewOutcome::removed:
        return Support::Localization::text("Template removed");
    }
    // Reached only for a value outside the enum's listed cases.
    return std::nullopt;
}

// MARK: - Loading

Support::Task<void> ReviewTemplatesViewModel::load()
{
    // current() turns false once another load starts or the object is destroyed, so a slower,
    // older load never overwrites a newer one.
    const quint64 generation = ++m_loadGeneration;
    const auto alive = m_alive;
    // Local copies of the shared pointers keep the use cases and the flag alive across the awaits.
    const auto submissions = m_submissions;
    const auto current = [&] { return *alive && generation == m_loadGeneration; };
    setState(LoadState<Queue>::loading());
    // A next page of the list being replaced is dropped when it arrives.
    setIsLoadingMore(false);

    // Each capability query is awaited in turn and falls back to false when it gives no value; the
    // generation is checked after every await.
    const bool decides = co_await Support::valueOr(submissions->decidesDirectly(), false);
    if (!current())
        co_return;
    assign(this, m_decidesDirectly, decides, &ReviewTemplatesViewModel::decidesDirectlyChanged);
    const bool rejects = co_await Support::valueOr(submissions->rejectsOutright(), false);
    if (!current())
        co_return;
    assign(this, m_rejectsOutright, rejects, &ReviewTemplatesViewModel::rejectsOutrightChanged);
    const bool sweeps = co_await Support::valueOr(submissions->canRemoveDeclined(), false);
    if (!current())
        co_return;
    assign(this, m_canRemoveDeclined, sweeps, &ReviewTemplatesViewModel::canRemoveDeclinedChanged);

    std::optional<Queue> page;
    try {
        // An exception leaves page empty, which is treated the same as no answer.
        page = co_await submissions->reviewQueue(0);
    } catch (...) {
        // Shown as the failed state; the screen offers a retry.
    }
    if (!current())
        co_return;
    if (!page) {
        setState(LoadState<Queue>::failed());
        co_return;
    }
    setState(page->isEmpty() ? LoadState<Queue>::empty() : LoadState<Queue>::ready(*page));
    // Only a full page suggests more may follow: if pageSize were 20, a first page of 20 rows sets
    // hasMore and one of 19 does not.
    setHasMore(page->size() >= pageSize);
    // Page 0 is now in, so the next fetch asks for page 1.
    m_nextPage = 1;
}

Support::Task<void> ReviewTemplatesViewModel::reached(Template row)
{
    // Paging starts only from a ready, non-empty list whose last row is the one that came into
    // view, and never while a fetch is running.
    if (!m_hasMore || m_isLoadingMore || !m_state.isReady() || m_state.value()->isEmpty())
        co_return;
    if (m_state.value()->last().id() != row.id())
        co_return;
    setIsLoadingMore(true);
    // The generation is read, not bumped, so a load started meanwhile makes this page stale.
    const quint64 generation = m_loadGeneration;
    const int pageNumber = m_nextPage;
    const auto alive = m_alive;
    const auto submissions = m_submissions;

    std::optional<Queue> page;
    try {
        page = co_await submissions->reviewQueue(pageNumber);
    } catch (...) {
        // The same page is asked for again when the last row next comes into view.
    }
    // A page of a queue that a load has since replaced is dropped.
    if (!*alive || generation != m_loadGeneration)
        co_return;
    // Cleared even when the fetch failed, so that the next reach of the last row retries the same
    // page number.
    setIsLoadingMore(false);
    if (!page)
        co_return;
    // Merged into the list as it is now, so that rows reviewed meanwhile stay gone.
    Queue merged = m_state.value().value_or(Queue{});
    QSet<Template::Source> shownIds;
    for (const Template& shown : merged)
        shownIds.insert(shown.id());
    // With shown ids {1, 2, 3} and an arriving page {3, 4}, only 4 is appended and fresh becomes
    // 1.
    qsizetype fresh = 0;
    for (const Template& arriving : *page) {
        if (shownIds.contains(arriving.id()))
            continue;
        merged.append(arriving);
        ++fresh;
    }
    setState(merged.isEmpty() ? LoadState<Queue>::empty() : LoadState<Queue>::ready(std::move(merged)));
    // A page of nothing new ends paging even when it is full: the queue is going round.
    setHasMore(fresh > 0 && page->size() >= pageSize);
    ++m_nextPage;
}

// MARK: - Reviewing

void ReviewTemplatesViewModel::removeFromList(const QList<Template>& gone)
{
    // Outside the ready state there are no rows to take out.
    if (!m_state.isReady())
        return;
    QSet<Template::Source> goneIds;
    for (const Template& removed : gone)
        goneIds.insert(removed.id());
    Queue rest = *m_state.value();
    // Rows are matched by id, so a copy whose other fields have changed is still removed.
    rest.removeIf([&](const Template& shown) { return goneIds.contains(shown.id()); });
    setState(rest.isEmpty() ? LoadState<Queue>::empty() : LoadState<Queue>::ready(std::move(rest)));
}

Support::Task<void> ReviewTemplatesViewModel::review(Template meme, Review action)
{
    // An earlier failure is cleared before the new attempt.
    setActionFailed(false);
    const auto alive = m_alive;
    std::optional<ReviewOutcome> outcome;
    try {
        outcome = co_await action();
    } catch (...) {
        // The screen words the failure.
    }
    if (!*alive)
        co_return;
    // An exception and an empty answer both count as a failure, and the row stays in the list.
    if (!outcome) {
        setActionFailed(true);
        co_return;
    }
    setLastOutcome(*outcome);
    // The template leaves the queue only once the use case has taken the decision.
    removeFromList({meme});
}

Support::Task<void> ReviewTemplatesViewModel::approve(Template meme, std::optional<QString> searchText, bool demote)
{
    const auto submissions = m_submissions;
    // The lambda captures copies of the use cases, the template and the options, so it needs
    // nothing from this object when review invokes it.
    Review action = [submissions, meme, searchText, demote] { return submissions->approve(meme, searchText, demote); };
    co_await review(meme, std::move(action));
}

Support::Task<void> ReviewTemplatesViewModel::reject(Template meme)
{
    const auto submissions = m_submissions;
    Review action = [submissions, meme] { return submissions->reject(meme); };
    co_await review(meme, std::move(action));
}

Support::Task<void> ReviewTemplatesViewModel::removeDeclined()
{
    // Does nothing unless sweeping is allowed and a ready list is shown.
    if (!m_canRemoveDeclined || !m_state.isReady())
        co_return;
    // The rows on screen when the sweep is asked for are what the use case is given.
    const Queue shown = *m_state.value();
    setActionFailed(false);
    const auto alive = m_alive;
    const auto submissions = m_submissions;

    std::optional<Queue> removed;
    try {
        removed = co_await submissions->removeDeclined(shown);
    } catch (...) {
        // The screen words the failure.
    }
    if (!*alive)
        co_return;
    if (!removed) {
        setActionFailed(true);
        co_return;
    }
    // Taken out of the list as it is now: rows that changed meanwhile keep their change.
    removeFromList(*removed);
    // The count is what the use case reports as removed, which can include rows that had already
    // left the list.
    setRemovedCount(removed->size());
}

void ReviewTemplatesViewModel::outcomeShown()
{
    // Clearing both sends outcomeMessage back to null.
    setLastOutcome(std::nullopt);
    setRemovedCount(std::nullopt);
}

// MARK: - QML

const Template* ReviewTemplatesViewModel::rowAt(int index) const
{
    // QML may pass any index; a wrong one or a list that is not ready yields null, and the callers
    // then do nothing.
    if (!m_state.isReady() || index < 0 || index >= m_state.value()->size())
        return nullptr;
    return &m_state.value()->at(index);
}

void ReviewTemplatesViewModel::startLoad()
{
    Support::spawn(load());
}

void ReviewTemplatesViewModel::reachedAt(int index)
{
    if (const Template* row = rowAt(index))
        Support::spawn(reached(*row));
}

void ReviewTemplatesViewModel::approveAt(int index, const QVariant& searchText, bool demote)
{
    // A null or invalid variant means no search text; anything else is turned into a string, so an
    // empty string is still passed on as a value.
    const std::optional<QString> text =
        searchText.isNull() || !searchText.isValid() ? std::nullopt : std::optional<QString>(searchText.toString());
    if (const Template* row = rowAt(index))
        Support::spawn(approve(*row, text, demote));
}

void ReviewTemplatesViewModel::rejectAt(int index)
{
    if (const Template* row = rowAt(index))
        Support::spawn(reject(*row));
}

void ReviewTemplatesViewModel::startRemoveDeclined()
{
    Support::spawn(removeDeclined());
}

QVariant ReviewTemplatesViewModel::lastOutcomeForView() const
{
    if (!m_lastOutcome)
        return {};
    switch (*m_lastOutcome) {
    case ReviewOutcome::voted:
        return QStringLiteral("voted");
    case ReviewOutcome::published:
        return QStringLiteral("published");
    case ReviewOutcome::removed:
        return QStringLiteral("removed");
    }
    return {};
}

QVariant ReviewTemplatesViewModel::removedCountForView() const
{
    // The count reaches QML as an int, and an absent count as a null variant.
    return m_removedCount ? QVariant(static_cast<int>(*m_removedCount)) : QVariant();
}

QVariant ReviewTemplatesViewModel::outcomeMessageForView() const
{
    const auto message = outcomeMessage();
    // No message reaches QML as a null variant.
    return message ? QVariant(*message) : QVariant();
}

} // namespace Presentation

/*
 * Drives a GIF picker. `load` fetches page zero for the trimmed query, browsing GIFs when the
 * query is empty, and `reached` appends later pages when a row near the end is shown. Both go
 * through `fetch`, and both write results through `setState`, which also refills the row model. A
 * generation counter and the shown query tie each answer to the load that asked for it. A shared
 * alive flag, cleared by the destructor, keeps a suspended coroutine from touching a destroyed
 * object.
 */
#include "Presentation/Feed/GIFPickerViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Observation.h"
#include "Support/Text/Trimming.h"


namespace Presentation {

using Domain::Template;
using Support::Observation::assign;

GIFPickerViewModel::GIFPickerViewModel(std::shared_ptr<Domain::TemplateUseCases> templates, QObject* parent)
    : QObject(parent), m_templates(std::move(templates))
{
}

GIFPickerViewModel::~GIFPickerViewModel()
{
    *m_alive = false;
}

void GIFPickerViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &GIFPickerViewModel::queryChanged);
}

void GIFPickerViewModel::setState(LoadState<QList<Template>> state)
{
    if (assign(this, m_state, std::move(state), &GIFPickerViewModel::stateChanged))
        m_rows.setRows(m_state.value().value_or(QList<Template>{}));
}

void GIFPickerViewModel::setHasMore(bool value)
{
    assign(this, m_hasMore, value, &GIFPickerViewModel::hasMoreChanged);
}

Support::Task<Domain::TemplatePage> GIFPickerViewModel::fetch(QString query, qint64 page)
{
    // The copy of the shared pointer keeps the use cases alive in the coroutine frame across the
    // suspension.
    auto templates = m_templates;
    if (!query.isEmpty())
        co_return co_await templates->search(Domain::TemplateKind::gifs, query, int(page));
    co_return co_await templates->browse(Domain::TemplateKind::gifs, int(page));
}

Support::Task<void> GIFPickerViewModel::load()
{
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(m_query);
    // Nothing is fetched when the grid is ready for the same trimmed query, so typing "  cats "
    // after a ready load of "cats" is a no-op; a loading or failed state always fetches.
    if (m_state.isReady() && trimmed == m_shownQuery)
        co_return;
    m_shownQuery = trimmed;
    m_page = 0;
    ++m_generation;
    const auto alive = m_alive;
    std::optional<Domain::TemplatePage> first;
    bool cancelled = false;
    try {
        // Errors other than cancellation leave `first` empty, which becomes the failed state
        // below.
        first = co_await fetch(trimmed, 0);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
    }
    // A newer load decides what the grid shows.
    if (!*alive || cancelled || m_shownQuery != trimmed)
        co_return;
    if (!first) {
        setState(LoadState<QList<Template>>::failed());
        co_return;
    }
    setState(first->templates.isEmpty() ? LoadState<QList<Template>>::empty()
                                        : LoadState<QList<Template>>::ready(first->templates));
    setHasMore(first->hasMore);
}

Support::Task<void> GIFPickerViewModel::reached(Template gif)
{
    if (!m_hasMore || m_isLoadingMore || !m_state.isReady())
        co_return;
    const QList<Template> shown = *m_state.value();
    // With 20 GIFs shown, `from` is 14, so rows 14 to 19 trigger a fetch; with 4 shown, `from` is
    // 0 and any row does.
    const qsizetype from = std::max<qsizetype>(0, shown.size() - lookAhead);
    if (!shown.sliced(from).contains(gif))
        co_return;
    m_isLoadingMore = true;
    // Captured before the await because every `load` raises the counter, so a page fetched for an
    // older query can be recognised afterwards.
    const quint64 generation = m_generation;
    const auto alive = m_alive;
    std::optional<Domain::TemplatePage> next;
    try {
        next = co_await fetch(m_shownQuery, m_page + 1);
    } catch (...) {
        // The same page is asked for again next time.
    }
    if (!*alive)
        co_return;
    // Cleared even when the fetch failed or became stale, so a later `reached` can try again.
    m_isLoadingMore = false;
    // The query changed while the page loaded: the grid belongs to another search now.
    if (!next || generation != m_generation)
        co_return;
    m_page += 1;
    setHasMore(next->hasMore);
    QList<Template> merged = shown;
    // Only GIFs not already shown are appended, so a page that overlaps the previous one keeps
    // each GIF once.
    for (const Template& candidate : next->templates) {
        if (!shown.contains(candidate))
            merged.append(candidate);
    }
    setState(LoadState<QList<Template>>::ready(merged));
}

void GIFPickerViewModel::startLoad()
{
    Support::spawn(load());
}

void GIFPickerViewModel::reachedAt(int index)
{
    // An index outside the shown list, or one that arrives before the state is ready, is ignored.
    if (m_state.isReady() && index >= 0 && index < m_state.value()->size())
        Support::spawn(reached(m_state.value()->at(index)));
}

} // namespace Presentation

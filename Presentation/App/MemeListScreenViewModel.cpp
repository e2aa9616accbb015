/*
 * Pages through the memes of a search text, a tag or a tag known by name. The server's rows are
 * kept in `m_loaded`, and the shared local edits are laid over them only when read through `list`.
 * `refresh` replaces the first page and `reached` appends later pages with retries; both pass each
 * arriving page to the shared edits. Coroutines copy the shared `m_alive` flag and what they need
 * before awaiting, and return once the flag is false.
 */
#include "Presentation/App/MemeListScreenViewModel.h"

#include "Presentation/Feed/MemeEdits.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QSet>

namespace Presentation {

using Domain::FeedMeme;
using Domain::FeedPage;
using Domain::SearchUseCasesImpl;

MemeListScreenViewModel::MemeListScreenViewModel(MemeListSource source, std::shared_ptr<Domain::SearchUseCases> search,
                                                 std::shared_ptr<MemeActions> actions, Support::Duration retryDelay,
                                                 std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_search(std::move(search)), m_actions(std::move(actions)),
      m_retryDelay(retryDelay), m_sleeper(std::move(sleeper))
{
    // Edits made on any screen change what this list shows.
    connect(m_actions->edits().get(), &MemeEdits::latestChanged, this, &MemeListScreenViewModel::listChanged);
    // Both signals are forwarded as `listChanged`, since `list` reads the edits each time.
    connect(m_actions->edits().get(), &MemeEdits::goneChanged, this, &MemeListScreenViewModel::listChanged);
}

MemeListScreenViewModel::~MemeListScreenViewModel()
{
    *m_alive = false;
}

void MemeListScreenViewModel::setLoaded(const FeedList& loaded)
{
    Support::Observation::assign(this, m_loaded, loaded, &MemeListScreenViewModel::listChanged);
}

template<typename Edit>
void MemeListScreenViewModel::change(Edit edit)
{
    Support::Observation::mutate(this, m_loaded, edit, &MemeListScreenViewModel::listChanged);
}

FeedList MemeListScreenViewModel::list() const
{
    FeedList shown = m_loaded;
    // Only a ready list gets the edits; loading, empty and failed states pass through as they are.
    if (shown.state.isReady())
        shown.state = LoadState<QList<FeedMeme>>::ready(m_actions->edits()->apply(*shown.state.value()));
    return shown;
}

QString MemeListScreenViewModel::title() const
{
    if (const auto* search = std::get_if<MemeListSource::Search>(&m_source.value))
        return QStringLiteral("\u201C") + search->text + QStringLiteral("\u201D");
    if (const auto* tag = std::get_if<MemeListSource::Tag>(&m_source.value))
        return tag->tag.text.isEmpty() ? Support::Localization::text("Tag") : u'#' + tag->tag.text;
    // Neither a search nor a tag, so a named tag; the name goes through `tagText` as in
    // `loadPage`.
    return u'#' + SearchUseCasesImpl::tagText(std::get<MemeListSource::TagNamed>(m_source.value).name);
}

Support::Task<FeedPage> MemeListScreenViewModel::loadPage(qint64 page)
{
    const auto search = m_search;
    const MemeListSource source = m_source;
    if (const auto* text = std::get_if<MemeListSource::Search>(&source.value))
        co_return co_await search->memesMatching(text->text, page);
    if (const auto* tag = std::get_if<MemeListSource::Tag>(&source.value))
        co_return co_await search->memesTaggedWith(tag->tag, page);
    // A tag known only by name is looked up first. The first tag whose text equals the name
    // exactly gives the page, and near matches are skipped.
    const QString name = SearchUseCasesImpl::tagText(std::get<MemeListSource::TagNamed>(source.value).name);
    const QList<Domain::MemeTag> tags = co_await search->tagsMatching(name);
    for (const Domain::MemeTag& tag : tags) {
        if (tag.text == name)
            co_return co_await search->memesTaggedWith(tag, page);
    }
    // No tag has exactly this name: an empty list, not a failure.
    co_return FeedPage{};
}

Support::Task<void> MemeListScreenViewModel::onAppear()
{
    // Only the loading state starts a load; a list that is ready, empty or failed is left to
    // `refresh`.
    if (m_loaded.state.kind() == LoadKind::loading)
        co_await refresh();
}

Support::Task<void> MemeListScreenViewModel::refresh()
{
    const auto alive = m_alive;
    const auto actions = m_actions;
    std::optional<FeedPage> page;
    try {
        page = co_await loadPage(0);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Not shown: the list's state tells the screen.
    }
    if (!*alive)
        co_return;
    // A failed refresh keeps what is shown; only a list with no rows turns to the failed state.
    if (!page) {
        if (m_loaded.memes().isEmpty())
            change([](FeedList& list) { list.state = LoadState<QList<FeedMeme>>::failed(); });
        co_return;
    }
    actions->edits()->loaded(page->memes);
    FeedList fresh;
    fresh.state = page->memes.isEmpty() ? LoadState<QList<FeedMeme>>::empty()
                                        : LoadState<QList<FeedMeme>>::ready(page->memes);
    // Page 0 was just loaded, so the next one to ask for is 1.
    fresh.nextPage = 1;
    fresh.hasMore = page->hasMore;
    setLoaded(fresh);
}

Support::Task<void> MemeListScreenViewModel::reached(FeedMeme meme)
{
    if (!m_loaded.hasMore || m_loaded.isLoadingMore || m_loaded.loadMoreFailed)
        co_return;
    const QList<FeedMeme> memes = m_loaded.memes();
    qsizetype position = -1;
    for (qsizetype i = 0; i < memes.size(); ++i) {
        if (memes[i].id == meme.id) {
            position = i;
            break;
        }
    }
    // Only the last three rows ask for a page: with 20 rows, positions 17 to 19 load more, and 16
    // or earlier do not. A meme not in the list does nothing.
    if (position < 0 || position < memes.size() - 3)
        co_return;

    // Set before the first await, so a `reached` from the next rows returns at the guard instead
    // of asking for the same page again.
    change([](FeedList& list) { list.isLoadingMore = true; });
    const qint64 pageNumber = m_loaded.nextPage;
    const auto alive = m_alive;
    const auto actions = m_actions;
    const auto sleeper = m_sleeper;
    const Support::Duration retryDelay = m_retryDelay;
    std::optional<FeedPage> page;
    for (int attempt = 1;; ++attempt) {
        bool cancelled = false;
        try {
            page = co_await loadPage(pageNumber);
        } catch (const Support::CancellationError&) {
            cancelled = true;
        } catch (...) {
        }
        if (!*alive)
            co_return;
        if (page)
            break;
        // With six attempts, the page is given up after the sixth failure, after five pauses. A
        // cancelled load gives up at once, and both cases leave `loadMoreFailed` for
        // `retryNextPage`.
        if (attempt >= nextPageAttempts || cancelled) {
            change([](FeedList& list) {
                list.loadMoreFailed = true;
                list.isLoadingMore = false;
            });
            co_return;
        }
        try {
            co_await sleeper->sleep(retryDelay);
        } catch (const Support::CancellationError&) {
            // A cut-short pause is followed by one more attempt.
        }
        if (!*alive)
            co_return;
    }

    actions->edits()->loaded(page->memes);
    // Rows whose id is already loaded are dropped, so an overlapping page adds no duplicates; new
    // rows follow the existing ones in the order they arrived.
    change([&page](FeedList& list) {
        QList<FeedMeme> merged = list.memes();
        QSet<QString> shown;
        for (const FeedMeme& existing : merged)
            shown.insert(existing.id);
        for (const FeedMeme& arrived : page->memes) {
            if (!shown.contains(arrived.id))
                merged.append(arrived);
        }
        list.state = LoadState<QList<FeedMeme>>::ready(merged);
        list.nextPage += 1;
        list.hasMore = page->hasMore;
        list.isLoadingMore = false;
    });
}

Support::Task<void> MemeListScreenViewModel::retryNextPage()
{
    // Cleared first, since `reached` returns at once while it is set. The last loaded row always
    // passes the position check; with no rows, only the flag changes.
    change([](FeedList& list) { list.loadMoreFailed = false; });
    const QList<FeedMeme> memes = m_loaded.memes();
    if (!memes.isEmpty())
        co_await reached(memes.last());
}

} // namespace Presentation

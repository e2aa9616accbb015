/*
 * Routes every template request to the repository by catalogue: the GIF kind goes to the
 * GIF-service calls, the memes kind to the library. On top of that routing it applies the listing
 * rules: GIFs ignore the sort and have no kept first page, a failed ranked listing falls back to
 * the plain library listing, search text is trimmed and screened, library search has a single
 * page, and favourites are only sent for library templates. Topic packs are cleaned so that each
 * template appears in only one ready meme across all packs.
 */
#include "Domain/Memes/TemplateUseCasesImpl.h"

#include "Domain/Memes/SearchText.h"

#include <QSet>

namespace Domain {

TemplateUseCasesImpl::TemplateUseCasesImpl(std::shared_ptr<TemplateRepository> repository)
    : m_repository(std::move(repository))
{
}

// Every operation holds its own reference to the repository: the use case may go away while it waits.

Support::Task<TemplatePage> TemplateUseCasesImpl::browse(TemplateKind kind, int page, Cancel cancel)
{
    const auto repository = m_repository;
    if (kind == TemplateKind::gifs)
        co_return co_await repository->trendingGIFs(page, cancel);
    co_return co_await repository->libraryTemplates(page, cancel);
}

Support::Task<std::optional<TemplatePage>> TemplateUseCasesImpl::savedFirstPage(TemplateKind kind)
{
    const auto repository = m_repository;
    // Nothing is kept for the GIF catalogue, so none is answered without asking the repository.
    if (kind == TemplateKind::gifs)
        co_return std::nullopt;
    co_return co_await repository->savedLibraryTemplates();
}

Support::Task<TemplatePage> TemplateUseCasesImpl::browse(TemplateKind kind, TemplateSort sort, int page, Cancel cancel)
{
    const auto repository = m_repository;
    // The sort is ignored for GIFs, which are always listed by trend.
    if (kind == TemplateKind::gifs)
        co_return co_await repository->trendingGIFs(page, cancel);
    try {
        co_return co_await repository->rankedTemplates(sort, page, cancel);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Any other failure falls back to the plain library listing, below.
    }
    // A failure that arrives after the caller cancelled is a cancellation, not a reason to ask again.
    cancel.throwIfCancelled();
    // The fallback asks for the same page number in the library's default order.
    co_return co_await repository->libraryTemplates(page, cancel);
}

Support::Task<std::optional<TemplatePage>> TemplateUseCasesImpl::savedFirstPage(TemplateKind kind, TemplateSort sort)
{
    const auto repository = m_repository;
    if (kind == TemplateKind::gifs)
        co_return std::nullopt;
    co_return co_await repository->savedRankedTemplates(sort);
}

Support::Task<TemplatePage> TemplateUseCasesImpl::search(TemplateKind kind, QString query, int page, Cancel cancel)
{
    const auto repository = m_repository;
    // The trimmed text is both what is screened and what is sent.
    const QString trimmed = SearchText::trimmed(query);
    if (trimmed.isEmpty() || SearchText::isBlocked(trimmed))
        co_return TemplatePage::empty();
    if (kind == TemplateKind::gifs)
        co_return co_await repository->searchGIFs(trimmed, page, cancel);
    // The library search has a single page.
    if (page != 0)
        co_return TemplatePage::empty();
    // Awaited on its own: GCC 12 mishandles a co_await inside a braced initialiser.
    QList<Template> found = co_await repository->searchLibrary(trimmed, cancel);
    co_return TemplatePage{std::move(found), false};
}

Support::Task<QList<Template>> TemplateUseCasesImpl::promoted(Cancel cancel)
{
    const auto repository = m_repository;
    co_return co_await repository->promotedTemplates(cancel);
}

Support::Task<QList<Template>> TemplateUseCasesImpl::favorites(Cancel cancel)
{
    const auto repository = m_repository;
    co_return co_await repository->favorites(cancel);
}

Support::Task<QList<TopicPack>> TemplateUseCasesImpl::topics(Cancel cancel)
{
    const auto repository = m_repository;
    const QList<TopicPack> packs = co_await repository->topics(cancel);
    // The set spans all packs: with pack A holding templates t1 and t2 and pack B holding only t2,
    // B's meme is dropped, and B itself then disappears because it has no memes left.
    QSet<Template::Source> seen;
    QList<TopicPack> kept;
    for (const TopicPack& pack : packs) {
        // A copy of the pack's id, label and emoji with an empty meme list, filled only with the
        // memes not yet seen.
        TopicPack trimmed{pack.id, pack.label, pack.emoji, {}};
        for (const TopicPack::ReadyMeme& meme : pack.memes) {
            if (seen.contains(meme.template_.source))
                continue;
            seen.insert(meme.template_.source);
            trimmed.memes.append(meme);
        }
        if (!trimmed.memes.isEmpty())
            kept.append(std::move(trimmed));
    }
    co_return kept;
}

Support::Task<void> TemplateUseCasesImpl::setFavorite(bool favorite, Template meme, Cancel cancel)
{
    const auto repository = m_repository;
    const auto id = meme.libraryId();
    // A GIF has no library id, so nothing is sent and the call completes without error.
    if (!id)
        co_return;
    co_await repository->setFavorite(favorite, *id, cancel);
}

} // namespace Domain

/*
 * Implements the feed operations as thin calls on FeedRepository, adding local logic on top. vote
 * works out the new counts itself, and latest counts the memes newer than the one already shown.
 * like restores the session before it sends anything. The clock supplies impression times and can
 * be replaced when the object is built.
 */
#include "Domain/Feed/FeedUseCases.h"

#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"
#include "Support/Async/Fallback.h"

namespace Domain {

FeedUseCasesImpl::FeedUseCasesImpl(std::shared_ptr<FeedRepository> repository,
                                   std::shared_ptr<SessionUseCases> session,
                                   std::shared_ptr<const Support::Clock> clock)
    : m_repository(std::move(repository)), m_session(std::move(session)), m_clock(std::move(clock))
{
}

// Each operation copies what it needs before its first suspension, so it may outlive this object.

Support::Task<FeedPage> FeedUseCasesImpl::page(FeedKind kind, qint64 number)
{
    auto repository = m_repository;
    co_return co_await repository->page(kind, number);
}

Support::Task<FeedMeme> FeedUseCasesImpl::vote(VoteChoice choice, FeedMeme meme)
{
    // A private meme takes no vote: it comes back unchanged and nothing is sent.
    if (meme.isPrivate)
        co_return meme;
    auto repository = m_repository;
    // Choosing the vote already cast clears it. With yourVote up and choice up, newVote is absent
    // and likes go from 5 to 4.
    const std::optional<VoteChoice> newVote =
        meme.yourVote == choice ? std::nullopt : std::optional<VoteChoice>(choice);
    FeedMeme result = meme;
    // The counts are worked out before the request, so the result never depends on how the request
    // ends.
    result.counts = meme.counts.movingVote(meme.yourVote, newVote);
    result.yourVote = newVote;
    // A failed vote removal is swallowed, so vote keeps its promise never to fail.
    if (newVote)
        co_await repository->vote(choice, meme.id);
    else
        co_await Support::ignoringFailure(repository->removeVote(meme.id));
    co_return result;
}

Support::Task<FeedMeme> FeedUseCasesImpl::toggleBookmark(FeedMeme meme)
{
    auto repository = m_repository;
    // The flag is flipped only after the request succeeds. A failure propagates and the caller's
    // meme stays as it was.
    co_await repository->setBookmarked(!meme.isBookmarked, meme.id);
    meme.isBookmarked = !meme.isBookmarked;
    co_return meme;
}

Support::Task<void> FeedUseCasesImpl::seen(FeedMeme meme)
{
    auto repository = m_repository;
    // The impression time is read from the injected clock when seen is called, not when the
    // repository sends it.
    co_await repository->recordImpression(meme.id, m_clock->now());
}

Support::Task<void> FeedUseCasesImpl::report(FeedMeme meme, ReportReason reason, std::optional<QString> note)
{
    auto repository = m_repository;
    // The note is passed through ModerationUseCasesImpl::tidied before it goes to the repository.
    co_await repository->report(meme.id, reason, ModerationUseCasesImpl::tidied(note));
}

Support::Task<void> FeedUseCasesImpl::forget(FeedMeme meme)
{
    auto repository = m_repository;
    co_await repository->forget(meme.id);
}

Support::Task<std::optional<Template>> FeedUseCasesImpl::templateFor(FeedMeme meme)
{
    // A missing template id, or one below 1, means no template, and no request is made.
    if (!meme.templateId || *meme.templateId < 1)
        co_return std::nullopt;
    auto repository = m_repository;
    co_return co_await repository->templateWithId(*meme.templateId);
}

// Returns the index of the first match. For page ids [a, b, c], "b" gives 1 and an unknown id
// gives 3.
qint64 FeedUseCasesImpl::newerCount(const QList<FeedMeme>& page, const QString& newestShownId)
{
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (page[i].id == newestShownId)
            return i;
    }
    return page.size();
}

Support::Task<std::optional<LatestPage>> FeedUseCasesImpl::latest(FeedKind kind, std::optional<FeedMeme> newestShown)
{
    auto repository = m_repository;
    // valueOr turns a failed fetch into an empty optional, so latest gives nothing instead of
    // throwing.
    const std::optional<FeedPage> first =
        co_await Support::valueOr(repository->page(kind, 0), std::optional<FeedPage>());
    if (!first)
        co_return std::nullopt;
    LatestPage latest{first->memes, std::nullopt};
    // The popular feed never gets a count, and neither does any feed when no meme has been shown
    // yet.
    if (isChronological(kind) && newestShown)
        latest.newerCount = newerCount(latest.memes, newestShown->id);
    co_return latest;
}

Support::Task<void> FeedUseCasesImpl::flushPending()
{
    auto repository = m_repository;
    co_await repository->flushPending();
}

Support::Task<void> FeedUseCasesImpl::like(QString memeId)
{
    auto repository = m_repository;
    auto session = m_session;
    // Restored first, like every operation that acts as the viewer; the session value itself is not needed.
    co_await session->restore();
    co_await repository->vote(VoteChoice::up, memeId);
    // The vote is flushed right away so the like is not held back with other pending votes.
    co_await repository->flushPending();
}

} // namespace Domain

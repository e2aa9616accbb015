/*
 * Serves the featured selection over a FeaturedRepository and an injected clock. walk fetches
 * drops in order and skips empty ones, up to walkLimit requests. firstDrop asks for the unseen
 * count before walking from the server's first drop; dropAfter continues walking from a given
 * drop. unseenCount, nextDropDate and notificationsEnabled read through Support::valueOr with a
 * fallback value. The other methods pass straight to the repository.
 */
#include "Domain/Feed/FeaturedUseCases.h"

#include "Support/Async/Fallback.h"

namespace Domain {

FeaturedUseCasesImpl::FeaturedUseCasesImpl(std::shared_ptr<FeaturedRepository> repository,
                                           std::function<Support::Date()> now)
    : m_repository(std::move(repository)), m_now(std::move(now))
{
}

// Empty drops are skipped, but only so far: a server that keeps answering empty drops must not keep the
// screen waiting forever.
Support::Task<std::optional<FeaturedDigest>> FeaturedUseCasesImpl::walk(std::shared_ptr<FeaturedRepository> repository,
                                                                        std::optional<QString> from)
{
    // Each pass is one request; after walkLimit empty drops in a row the walk answers nothing,
    // even if more drops exist.
    for (int request = 0; request < walkLimit; ++request) {
        std::optional<FeaturedDigest> digest = co_await repository->digest(from);
        if (!digest)
            co_return std::nullopt;
        if (!digest->memes.isEmpty())
            co_return digest;
        // The next request asks for the drop after the empty one.
        from = digest->id;
    }
    co_return std::nullopt;
}

Support::Task<std::optional<FeaturedDigest>> FeaturedUseCasesImpl::firstDrop()
{
    auto repository = m_repository;
    const qint64 unseen = co_await repository->unseenCount();
    // Without unseen memes, no drop is requested at all.
    if (unseen < 1)
        co_return std::nullopt;
    co_return co_await walk(repository, std::nullopt);
}

Support::Task<std::optional<FeaturedDigest>> FeaturedUseCasesImpl::dropAfter(FeaturedDigest digest)
{
    co_return co_await walk(m_repository, digest.id);
}

Support::Task<qint64> FeaturedUseCasesImpl::unseenCount()
{
    auto repository = m_repository;
    co_return co_await Support::valueOr(repository->unseenCount(), qint64(0));
}

Support::Task<void> FeaturedUseCasesImpl::seen(FeedMeme meme)
{
    auto repository = m_repository;
    co_await repository->markSeen(meme.id);
}

Support::Task<std::optional<Support::Date>> FeaturedUseCasesImpl::nextDropDate()
{
    auto repository = m_repository;
    // The clock is copied before suspending, like the repository.
    auto now = m_now;
    const std::optional<qint64> seconds =
        co_await Support::valueOr(repository->secondsUntilNextDrop(), std::optional<qint64>());
    // Zero, negative or unknown seconds give no date; 90 gives the clock's current time plus 90
    // seconds.
    if (!seconds || *seconds < 1)
        co_return std::nullopt;
    co_return now().addingSeconds(double(*seconds));
}

Support::Task<std::optional<bool>> FeaturedUseCasesImpl::notificationsEnabled()
{
    auto repository = m_repository;
    co_return co_await Support::valueOr(repository->notificationsEnabled(), std::optional<bool>());
}

Support::Task<void> FeaturedUseCasesImpl::setNotificationsEnabled(bool enabled)
{
    auto repository = m_repository;
    co_await repository->setNotificationsEnabled(enabled);
}

Support::Task<QList<FeaturedSlot>> FeaturedUseCasesImpl::dropSlots()
{
    auto repository = m_repository;
    co_return co_await repository->dropSlots();
}

Support::Task<void> FeaturedUseCasesImpl::flushPending()
{
    auto repository = m_repository;
    co_await repository->flushPending();
}

} // namespace Domain

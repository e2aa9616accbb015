#include "Domain/Economy/AwardUseCases.h"

#include "Domain/Economy/CoinError.h"
#include "Support/Async/Fallback.h"

namespace Domain {

AwardUseCasesImpl::AwardUseCasesImpl(std::shared_ptr<AwardRepository> repository, std::function<bool()> enabled)
    : m_repository(std::move(repository)), m_on(std::move(enabled))
{
}

bool AwardUseCasesImpl::mayAward(const FeedMeme& meme, const std::optional<QString>& viewerId)
{
    if (!viewerId || viewerId->isEmpty() || meme.isPrivate || !meme.creator)
        return false;
    // Nobody awards their own meme.
    return meme.creator->id != *viewerId;
}

bool AwardUseCasesImpl::enabled() const
{
    return m_on();
}

// Each operation holds its own reference to the repository: the use case may go away while it waits.

Support::Task<QList<MemeAward>> AwardUseCasesImpl::awards()
{
    const auto repository = m_repository;
    // A failure reads as no awards: the built-in ones stand in.
    const QList<MemeAward> offered = co_await Support::valueOr(repository->awards(), QList<MemeAward>());
    if (offered.isEmpty())
        co_return MemeAward::defaults();
    co_return offered;
}

bool AwardUseCasesImpl::canAward(const FeedMeme& meme, const std::optional<QString>& viewerId) const
{
    return mayAward(meme, viewerId);
}

Support::Task<MemeAward::Outcome> AwardUseCasesImpl::give(MemeAward award, FeedMeme meme,
                                                          std::optional<QString> viewerId,
                                                          std::optional<CoinWallet> wallet)
{
    const auto repository = m_repository;
    // Refused locally before any request.
    if (!mayAward(meme, viewerId))
        throw CoinError::refused();
    if (wallet && wallet->balance < award.price)
        throw CoinError::notEnoughCoins();
    co_return co_await repository->give(award.id, meme.id);
}

Support::Task<QList<MemeAward::Given>> AwardUseCasesImpl::given(FeedMeme meme)
{
    const auto repository = m_repository;
    co_return co_await repository->given(meme.id);
}

} // namespace Domain

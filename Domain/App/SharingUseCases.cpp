/*
 * Passes sharing requests on to the shared-container repository, and answers none when there is no
 * repository.
 */
#include "Domain/App/SharingUseCases.h"

namespace Domain {

SharingUseCasesImpl::SharingUseCasesImpl(std::shared_ptr<SharedItemRepository> repository)
    : m_repository(std::move(repository))
{
}

Support::Task<std::optional<SharedItem>> SharingUseCasesImpl::take(QString id)
{
    // The local copy keeps the repository alive across the suspension, even if this object goes
    // away meanwhile.
    auto repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    co_return co_await repository->take(std::move(id));
}

Support::Task<std::optional<DeepLink>> SharingUseCasesImpl::unopenedLink()
{
    auto repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    const std::optional<SharedItem> item = co_await repository->unopened();
    if (!item)
        co_return std::nullopt;
    // The link carries only the id and destination; the item stays in the store.
    co_return DeepLink::shared(item->id, item->destination);
}

} // namespace Domain

/*
 * Passes privacy reads and single-setting changes straight to the repository. Each coroutine
 * copies the repository pointer so it outlives the wait.
 */
#include "Domain/Accounts/PrivacyUseCases.h"

namespace Domain {

PrivacyUseCasesImpl::PrivacyUseCasesImpl(std::shared_ptr<PrivacyRepository> repository)
    : m_repository(std::move(repository))
{
}

Support::Task<std::optional<AccountPrivacy>> PrivacyUseCasesImpl::privacy()
{
    const auto repository = m_repository;
    co_return co_await repository->privacy();
}

Support::Task<AccountPrivacy> PrivacyUseCasesImpl::setMessagesFrom(AccountPrivacy::MessagesFrom messagesFrom)
{
    const auto repository = m_repository;
    // Passing nullopt for discoverable leaves it as it is. The result is the full settings after
    // the change.
    co_return co_await repository->update(messagesFrom, std::nullopt);
}

Support::Task<AccountPrivacy> PrivacyUseCasesImpl::setDiscoverable(bool discoverable)
{
    const auto repository = m_repository;
    co_return co_await repository->update(std::nullopt, discoverable);
}

} // namespace Domain

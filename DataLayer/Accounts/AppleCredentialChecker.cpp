/*
 * Answers the Apple credential state by reading the remembered identifier from the secure store
 * and asking the provider about it.
 */
#include "DataLayer/Accounts/AppleCredentialChecker.h"

#include "Support/Errors.h"

namespace DataLayer {

AppleCredentialChecker::AppleCredentialChecker(std::shared_ptr<SecureStoring> secureStore,
                                               std::shared_ptr<Domain::AppleCredentialProvider> provider)
    : m_secureStore(std::move(secureStore)), m_provider(std::move(provider))
{
}

Support::Task<Domain::AppleCredentialState> AppleCredentialChecker::state()
{
    // A local copy keeps the provider alive across the suspension below.
    const auto provider = m_provider;
    const std::optional<QString> identifier =
        m_secureStore->string(AppleCredentialItem::service, AppleCredentialItem::account);
    if (!identifier)
        co_return Domain::AppleCredentialState::authorized;
    try {
        co_return co_await provider->state(*identifier);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // A provider that cannot answer never takes the account away.
        co_return Domain::AppleCredentialState::unknown;
    }
}

} // namespace DataLayer

#include "Domain/Accounts/SessionUseCases.h"

#include "Support/Errors.h"

namespace Domain {

SessionUseCasesImpl::SessionUseCasesImpl(std::shared_ptr<SessionRepository> repository,
                                         std::shared_ptr<AppleCredentialChecking> appleCredentials)
    : m_repository(std::move(repository)), m_appleCredentials(std::move(appleCredentials))
{
}

// Each operation holds its own references: the use case may go away while it waits.

Support::Task<Session> SessionUseCasesImpl::restore()
{
    const auto repository = m_repository;
    co_return co_await repository->restore();
}

Support::Task<Session> SessionUseCasesImpl::start()
{
    const auto repository = m_repository;
    const auto appleCredentials = m_appleCredentials;
    Session session = co_await repository->restore();

    if (session.account) {
        const AppleCredentialState state = co_await appleCredentials->state();
        if (state == AppleCredentialState::revoked || state == AppleCredentialState::notFound) {
            session.account.reset();
            // A temporary account waiting to be linked belonged to the user who is gone.
            session.unlinkedTemporaryId.reset();
            co_await repository->forgetAppleCredential();
            co_await repository->save(session);
        }
    }

    if (session.needsDeviceUser()) {
        try {
            const DeviceUser user = co_await repository->fetchDeviceUser();
            session.userId = user.id;
            session.acceptedEula = user.acceptedEula;
            session.isBanned = user.isBanned;
            co_await repository->save(session);
        } catch (const Support::CancellationError&) {
            throw;
        } catch (...) {
            // With an account the app can go on; the device user is fetched again at the next start.
            if (!session.account)
                throw;
        }
    }

    if (!session.account) {
        session.account = co_await repository->createTemporaryAccount(session.userId);
        co_await repository->save(session);
        co_return session;
    }

    const Account stored = *session.account;
    if (session.unlinkedTemporaryId && !stored.isTemporary) {
        try {
            co_await repository->linkTemporary(*session.unlinkedTemporaryId, stored.id);
            session.unlinkedTemporaryId.reset();
            co_await repository->save(session);
        } catch (const Support::CancellationError&) {
            throw;
        } catch (...) {
            // Still pending: tried again at the next start.
        }
    }

    try {
        Account fresh = co_await repository->fetchAccount(stored.id);
        if (!fresh.accessToken)
            fresh.accessToken = stored.accessToken;
        session.account = fresh;
        co_await repository->save(session);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // The stored account stays in use.
    }
    co_return session;
}

} // namespace Domain

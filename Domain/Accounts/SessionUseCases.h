#pragma once

#include "Domain/Accounts/SessionRepository.h"

#include <memory>

namespace Domain {

class SessionUseCases {
public:
    virtual ~SessionUseCases() = default;
    // The current session, as stored. Never fails.
    virtual Support::Task<Session> restore() = 0;
    // Brings the session up to date at launch and gives it.
    virtual Support::Task<Session> start() = 0;
};

class SessionUseCasesImpl final : public SessionUseCases {
public:
    SessionUseCasesImpl(std::shared_ptr<SessionRepository> repository,
                        std::shared_ptr<AppleCredentialChecking> appleCredentials);

    Support::Task<Session> restore() override;
    // Drops an account whose Apple ID credential is gone, gets a device user and an account when missing,
    // finishes a pending link and refreshes the account. Fails only when the device is left without an
    // account; what was saved before stays saved.
    Support::Task<Session> start() override;

private:
    std::shared_ptr<SessionRepository> m_repository;
    std::shared_ptr<AppleCredentialChecking> m_appleCredentials;
};

} // namespace Domain

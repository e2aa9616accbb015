#pragma once

#include "DataLayer/Accounts/KeychainStore.h"
#include "Domain/Accounts/AppleCredentialState.h"
#include "Domain/Accounts/SessionRepository.h"

#include <memory>

namespace DataLayer {

// Where the Apple user identifier of the last Sign in with Apple is remembered.
struct AppleCredentialItem {
    static inline const QString service = QStringLiteral("com.tamsik.daduzed");
    static inline const QString account = QStringLiteral("appleUserIdentifier");
};

// The state of the remembered Apple credential: `authorized` when none is remembered, else what the
// platform's provider answers for it.
class AppleCredentialChecker final : public Domain::AppleCredentialChecking {
public:
    AppleCredentialChecker(std::shared_ptr<SecureStoring> secureStore,
                           std::shared_ptr<Domain::AppleCredentialProvider> provider);

    Support::Task<Domain::AppleCredentialState> state() override;

private:
    std::shared_ptr<SecureStoring> m_secureStore;
    std::shared_ptr<Domain::AppleCredentialProvider> m_provider;
};

} // namespace DataLayer

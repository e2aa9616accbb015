#pragma once

#include "Domain/Accounts/AppleCredentialState.h"
#include "Domain/Accounts/Session.h"
#include "Support/Async/Task.h"

namespace Domain {

// The stored device session and the server's device-user and account calls. Implemented by the data layer.
class SessionRepository {
public:
    virtual ~SessionRepository() = default;
    // The stored session; a fresh device gets userId 0 and nothing else. Never fails.
    virtual Support::Task<Session> restore() = 0;
    // Never fails.
    virtual Support::Task<void> save(Session session) = 0;
    virtual Support::Task<DeviceUser> fetchDeviceUser() = 0;
    virtual Support::Task<Account> createTemporaryAccount(qint64 userId) = 0;
    // The server's copy, possibly without an access token.
    virtual Support::Task<Account> fetchAccount(QString id) = 0;
    virtual Support::Task<void> linkTemporary(QString temporaryId, QString accountId) = 0;
    // Forgets the remembered Apple user identifier, so the credential check answers `authorized` from then on.
    // Never fails.
    virtual Support::Task<void> forgetAppleCredential() = 0;
};

// The state of the remembered Apple ID credential: `authorized` when the device remembers none. Never fails.
class AppleCredentialChecking {
public:
    virtual ~AppleCredentialChecking() = default;
    virtual Support::Task<AppleCredentialState> state() = 0;
};

} // namespace Domain

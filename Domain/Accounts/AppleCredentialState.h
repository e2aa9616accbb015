#pragma once

#include "Support/Async/Task.h"

#include <QString>

namespace Domain {

// The state of the Apple ID credential that the device remembers.
enum class AppleCredentialState { authorized, revoked, notFound, unknown };

// The platform's Sign in with Apple, as far as this app needs it.
class AppleCredentialProvider {
public:
    virtual ~AppleCredentialProvider() = default;
    // Whether the platform offers Sign in with Apple at all.
    virtual bool isSignInAvailable() const = 0;
    // The platform's state of the credential for an Apple user identifier; `unknown` when it cannot tell.
    // Never fails.
    virtual Support::Task<AppleCredentialState> state(QString appleIdentifier) = 0;
};

// This platform has no Sign in with Apple: it is unavailable, and a credential's state is never known.
// Never answering notFound or revoked matters: either answer takes the account off the device.
class UnavailableAppleCredentialProvider final : public AppleCredentialProvider {
public:
    bool isSignInAvailable() const override { return false; }
    Support::Task<AppleCredentialState> state(QString appleIdentifier) override;
};

} // namespace Domain

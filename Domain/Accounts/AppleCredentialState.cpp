/*
 * Answers unknown for every identifier, without asking the platform.
 */
#include "Domain/Accounts/AppleCredentialState.h"

namespace Domain {

Support::Task<AppleCredentialState> UnavailableAppleCredentialProvider::state(QString)
{
    co_return AppleCredentialState::unknown;
}

} // namespace Domain

#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Economy/CoinWallet.h"

namespace Domain {

// The result of playing, undoing or ending a prank. (Not nested in `Prank`: it holds an `Account`, which
// holds a `Prank`.)
struct PrankOutcome {
    // The acting account's wallet after the operation.
    CoinWallet wallet;
    // The target as the server returns it, with its prank as it now stands.
    Account target;
    // The server accepted the prank but queued it instead of starting it at once.
    bool pending = false;
};

} // namespace Domain

#pragma once

#include "Domain/Accounts/Account.h"

#include <QList>

namespace Domain {

// Who voted on a meme, as the server lists them.
struct MemeFeedback {
    QList<Account> likedBy;
    QList<Account> dislikedBy;
    // Further voters the server counts but does not list.
    qint64 others = 0;

    bool operator==(const MemeFeedback&) const = default;
};

} // namespace Domain

#pragma once

#include "Domain/Accounts/Account.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// One ranked row of a leaderboard; identified by its account.
struct LeaderboardEntry {
    // 1 for the first place; absent when the server gives the account no rank.
    std::optional<qint64> rank;
    qint64 score = 0;
    Account account;

    QString id() const { return account.id; }

    bool operator==(const LeaderboardEntry&) const = default;
};

// A leaderboard as shown: the ranked rows and the viewer's own row.
struct Leaderboard {
    // By rank ascending.
    QList<LeaderboardEntry> top;
    std::optional<LeaderboardEntry> you;

    // From the server's rows: `top` keeps the ranks 1 to `size` (at least 1), equal ranks in the server's
    // order; `you` is the viewer's first row, which may be outside `top`.
    static Leaderboard fromEntries(const QList<LeaderboardEntry>& entries, const std::optional<QString>& viewerId,
                                   qint64 size);

    // The rows ranked 1, 2 or 3, and those ranked lower, each in `top`'s order.
    QList<LeaderboardEntry> podium() const;
    QList<LeaderboardEntry> belowPodium() const;
    // The viewer's row when it is not among `top`: shown apart under the list.
    std::optional<LeaderboardEntry> youBelow() const;

    bool operator==(const Leaderboard&) const = default;
};

} // namespace Domain

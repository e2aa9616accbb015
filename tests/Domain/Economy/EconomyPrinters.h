/*
 * Gives GoogleTest readable output for leaderboard entries and coin errors: an entry prints its
 * rank, or a dash when unranked, then its score and account id; an error prints its message and
 * any quoted reason.
 */
#pragma once

// Readable failure messages for the economy's values.

#include "Domain/Economy/CoinError.h"
#include "Domain/Economy/Leaderboard.h"

#include <ostream>

namespace Domain {

inline void PrintTo(const LeaderboardEntry& entry, std::ostream* out)
{
    *out << "rank " << (entry.rank ? std::to_string(*entry.rank) : std::string("-")) << " score " << entry.score
         << " account " << entry.account.id.toStdString();
}

inline void PrintTo(const CoinError& error, std::ostream* out)
{
    *out << error.message().toStdString();
    if (error.reason())
        *out << " \"" << error.reason()->toStdString() << '"';
}

} // namespace Domain

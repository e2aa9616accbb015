#pragma once

// Readable failure messages for the economy's values, and the small helpers its tests share.

#include "Domain/Economy/CoinError.h"
#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/Leaderboard.h"
#include "Support/Async/Task.h"
#include "Support/Kit/RunSync.h"

#include <optional>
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

namespace EconomyTesting {

// The coin error a job fails with, or none when it succeeds; any other failure fails the test.
template<typename T>
std::optional<Domain::CoinError> coinFailure(Support::Task<T> task)
{
    try {
        TestKit::runSync(std::move(task));
    } catch (const Domain::CoinError& error) {
        return error;
    }
    return std::nullopt;
}

inline Domain::CoinWallet walletOf(qint64 balance, QSet<QString> owned = {})
{
    return Domain::CoinWallet{balance, std::move(owned), Domain::Cosmetics{}, {}};
}

} // namespace EconomyTesting

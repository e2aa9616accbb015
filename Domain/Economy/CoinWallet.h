#pragma once

#include "Domain/Economy/Cosmetics.h"
#include "Domain/Economy/ShopItem.h"
#include "Support/Date.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace Domain {

// The signed-in account's coins as the server last reported them. Operations that change coins answer a new
// wallet, which replaces the one held.
struct CoinWallet {
    // One movement of coins in the ledger.
    struct Entry {
        enum class Reason { achievement, dailyPost, laughs, buy, flair, boost, other };

        qint64 amount = 0;
        Reason reason = Reason::other;
        Support::Date date;

        bool operator==(const Entry&) const = default;
    };

    qint64 balance = 0;
    // Ids of the shop items the account owns.
    QSet<QString> owned;
    Cosmetics wearing;
    // The latest entries in the server's order.
    QList<Entry> recent;

    bool owns(const ShopItem& item) const { return owned.contains(item.id); }
    // Whether the account wears the item at `now`. A flair item without a value counts as worn whenever no
    // flair shows; a boost is never worn.
    bool isWearing(const ShopItem& item, Support::Date now) const;

    bool operator==(const CoinWallet&) const = default;
};

// "achievement", "daily_post", "laughs", "buy", "flair", "boost", "other".
QString rawValue(CoinWallet::Entry::Reason reason);
// Exact and case-sensitive; none for any other text.
std::optional<CoinWallet::Entry::Reason> entryReason(const QString& rawValue);

} // namespace Domain

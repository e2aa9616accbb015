/*
 * Answers whether a wallet's account wears a shop item, and converts ledger entry reasons to and
 * from their server text. Frames and name colours match by item id, and flairs match by the text
 * showing at the given time. `entryReason` reuses `rawValue`, so both directions stay in step.
 */
#include "Domain/Economy/CoinWallet.h"

namespace Domain {

bool CoinWallet::isWearing(const ShopItem& item, Support::Date now) const
{
    switch (item.kind) {
    case ShopItem::Kind::frame:
        return wearing.frame && *wearing.frame == item.id;
    case ShopItem::Kind::nameColor:
        return wearing.nameColor && *wearing.nameColor == item.id;
    case ShopItem::Kind::flair:
        // This compares texts, not ids, so a flair item whose value equals the showing flair
        // counts as worn whatever its id.
        return wearing.flairAt(now) == item.value;
    case ShopItem::Kind::boost:
        return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

QString rawValue(CoinWallet::Entry::Reason reason)
{
    using R = CoinWallet::Entry::Reason;
    switch (reason) {
    case R::achievement:
        return QStringLiteral("achievement");
    case R::dailyPost:
        return QStringLiteral("daily_post");
    case R::laughs:
        return QStringLiteral("laughs");
    case R::buy:
        return QStringLiteral("buy");
    case R::flair:
        return QStringLiteral("flair");
    case R::boost:
        return QStringLiteral("boost");
    case R::other:
        return QStringLiteral("other");
    }
    // Reached only for a value outside the seven reasons.
    return QString();
}

std::optional<CoinWallet::Entry::Reason> entryReason(const QString& rawValue)
{
    using R = CoinWallet::Entry::Reason;
    // Each reason is tried through `rawValue`, so a reason missing from this list can never be
    // parsed. For example, "daily_post" gives dailyPost and "dailyPost" gives none.
    for (const R reason : {R::achievement, R::dailyPost, R::laughs, R::buy, R::flair, R::boost, R::other}) {
        if (Domain::rawValue(reason) == rawValue)
            return reason;
    }
    return std::nullopt;
}

} // namespace Domain

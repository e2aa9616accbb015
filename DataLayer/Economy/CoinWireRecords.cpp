/*
 * Reads the coin economy's JSON answers into wire records and turns a wallet record into the
 * domain wallet. Each fromJson first takes the value as an object, then reads its keys with
 * required or optional readers, so a missing required key fails the whole record. mapWallet then
 * fills in what the records may lack: an absent owned or recent list gives an empty collection, an
 * empty cosmetic id counts as nothing worn, and only the ledger rows that kept yields are mapped.
 */
#include "DataLayer/Economy/CoinWireRecords.h"

#include "DataLayer/Api/WireReading.h"
#include "DataLayer/Wire/UnixTime.h"

#include <cmath>

namespace DataLayer {

CoinWalletDTO::EntryDTO CoinWalletDTO::EntryDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("CoinWalletDTO.EntryDTO"));
    // Aggregate initialisation follows the declaration order of EntryDTO (amount, reason,
    // createdAt), so the readers must stay in that order.
    return EntryDTO{Wire::required<FlexibleInt>(o, QStringLiteral("amount")),
                    Wire::optional<QString>(o, QStringLiteral("reason")),
                    Wire::optional<FlexibleInt>(o, QStringLiteral("created_at"))};
}

CoinWalletDTO CoinWalletDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("CoinWalletDTO"));
    CoinWalletDTO dto;
    dto.balance = Wire::required<FlexibleInt>(o, QStringLiteral("balance"));
    dto.owned = Wire::optional<QList<QString>>(o, QStringLiteral("owned"));
    dto.frame = Wire::optional<QString>(o, QStringLiteral("frame"));
    dto.nameColor = Wire::optional<QString>(o, QStringLiteral("name_color"));
    dto.flair = Wire::optional<QString>(o, QStringLiteral("flair"));
    dto.flairUntil = Wire::optional<FlexibleInt>(o, QStringLiteral("flair_until"));
    // Each ledger row is wrapped in Lossy, so the wallet is read even when some rows are not.
    dto.recent = Wire::optional<QList<Lossy<EntryDTO>>>(o, QStringLiteral("recent"));
    return dto;
}

namespace {

// Examples: "gold" stays "gold", 5 gives "5", 2.5 fails the trunc test, and 1e19 fails the range
// test; both of those, like true, null or an object, give none.
std::optional<QString> shopItemValue(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only whole numbers that a 64-bit integer holds.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18)
            return QString::number(value.toInteger());
    }
    return std::nullopt;
}

} // namespace

ShopItemDTO ShopItemDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ShopItemDTO"));
    ShopItemDTO dto;
    dto.id = Wire::required<QString>(o, QStringLiteral("id"));
    dto.kind = Wire::required<QString>(o, QStringLiteral("kind"));
    dto.title = Wire::optional<QString>(o, QStringLiteral("title"));
    dto.price = Wire::required<FlexibleInt>(o, QStringLiteral("price"));
    // The value is read by hand rather than with Wire::optional, so a value of the wrong type
    // gives none instead of failing the item.
    dto.value = shopItemValue(o.value(QStringLiteral("value")));
    return dto;
}

PrankOutcomeDTO PrankOutcomeDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("PrankOutcomeDTO"));
    // The wallet and the target account are whole nested records and both are required; only
    // pending may be missing.
    return PrankOutcomeDTO{Wire::required<CoinWalletDTO>(o, QStringLiteral("wallet")),
                           Wire::required<AccountDTO>(o, QStringLiteral("target")),
                           Wire::optional<bool>(o, QStringLiteral("pending"))};
}

PrankLandingDTO PrankLandingDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("PrankLandingDTO"));
    return PrankLandingDTO{Wire::required<bool>(o, QStringLiteral("landed"))};
}

namespace {

// An empty id and a missing key both come out as none, so the domain wallet has one way to say
// that nothing is worn.
std::optional<QString> walletItem(const std::optional<QString>& id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

Domain::CoinWallet mapWallet(const CoinWalletDTO& dto)
{
    Domain::CoinWallet wallet;
    wallet.balance = dto.balance.value;
    if (dto.owned) {
        for (const QString& id : *dto.owned)
            wallet.owned.insert(id);
    }
    wallet.wearing = Domain::Cosmetics{walletItem(dto.frame), walletItem(dto.nameColor), walletItem(dto.flair),
                                       unixTime(dto.flairUntil)};
    if (dto.recent) {
        // Lossy rows that did not read are passed over, so a bad row never shortens the balance or
        // the other fields.
        for (const CoinWalletDTO::EntryDTO& entry : kept(*dto.recent)) {
            Domain::CoinWallet::Entry mapped;
            mapped.amount = entry.amount.value;
            // A missing reason and an unrecognised reason both end as other.
            mapped.reason = entry.reason ? Domain::entryReason(*entry.reason).value_or(Domain::CoinWallet::Entry::Reason::other)
                                         : Domain::CoinWallet::Entry::Reason::other;
            mapped.date = unixTime(entry.createdAt).value_or(Support::Date::fromUnixSeconds(0));
            wallet.recent.append(mapped);
        }
    }
    return wallet;
}

} // namespace DataLayer

#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "Domain/Economy/CoinWallet.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The coin economy's answers. Amounts and prices are 64-bit integers read leniently; texts must be JSON strings.
namespace DataLayer {

struct CoinWalletDTO {
    struct EntryDTO {
        FlexibleInt amount;
        std::optional<QString> reason;
        std::optional<FlexibleInt> createdAt; // "created_at", seconds since 1970

        static EntryDTO fromJson(const QJsonValue& json);
    };

    FlexibleInt balance;
    std::optional<QList<QString>> owned;
    std::optional<QString> frame;
    std::optional<QString> nameColor;      // "name_color"
    std::optional<QString> flair;
    std::optional<FlexibleInt> flairUntil; // "flair_until"
    std::optional<QList<Lossy<EntryDTO>>> recent;

    static CoinWalletDTO fromJson(const QJsonValue& json);
};

// One item of the shop answer, whatever its kind (shop items, prank offers, awards).
struct ShopItemDTO {
    QString id;
    QString kind;
    std::optional<QString> title;
    FlexibleInt price;
    // A JSON string as it stands, a JSON integer as its decimal text; anything else is none.
    std::optional<QString> value;

    static ShopItemDTO fromJson(const QJsonValue& json);
};

struct PrankOutcomeDTO {
    CoinWalletDTO wallet;
    AccountDTO target;
    std::optional<bool> pending;

    static PrankOutcomeDTO fromJson(const QJsonValue& json);
};

struct PrankLandingDTO {
    bool landed = false;

    static PrankLandingDTO fromJson(const QJsonValue& json);
};

// Unknown ledger reasons are `other`; an entry without a time is dated at the 1970 epoch.
Domain::CoinWallet mapWallet(const CoinWalletDTO& dto);

} // namespace DataLayer

#pragma once

#include "DataLayer/Api/Flexible.h"
#include "Domain/Accounts/Account.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace DataLayer {

// The server's one form of an account, wherever an account appears in an answer. Only read, never written.
// "id" must be present (read leniently); every other key may be missing or null. A text field must hold a
// JSON string, or the whole record fails. Times are whole seconds since 1970.
struct AccountDTO {
    FlexibleString id;
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::optional<QString> website;
    std::optional<QString> preferredEmoji;
    std::optional<QString> coverPhotoPath;
    std::optional<QString> accessToken;
    std::optional<FlexibleInt> createdAt;
    std::optional<FlexibleBool> isTemporary;
    std::optional<FlexibleBool> isBot;
    std::optional<FlexibleBool> isModerator;
    std::optional<FlexibleBool> isCurator;
    std::optional<FlexibleBool> isBanned;
    std::optional<FlexibleBool> disableFollow;
    std::optional<FlexibleInt> score;
    std::optional<QString> frame;
    std::optional<QString> nameColor;     // "name_color"
    std::optional<QString> flair;
    std::optional<FlexibleInt> flairUntil; // "flair_until"
    std::optional<QString> daroduvId;     // "daroduv_id"
    std::optional<QString> prankKind;     // "prank_kind"
    std::optional<FlexibleInt> prankUntil; // "prank_until"
    std::optional<QString> prankByName;   // "prank_by_name"
    std::optional<FlexibleBool> isGod;

    static AccountDTO fromJson(const QJsonValue& json);
    bool operator==(const AccountDTO&) const = default;
};

// One account in a list of accounts.
struct UserRowDTO {
    std::optional<AccountDTO> account;

    static UserRowDTO fromJson(const QJsonValue& json);
    bool operator==(const UserRowDTO&) const = default;
};

inline const QString accountWithoutId = QStringLiteral("Account without an id");

// The domain account of a wire record. Throws APIError::decoding("Account without an id") for an id that is
// empty or exactly "0"; nothing else fails.
Domain::Account mapAccount(const AccountDTO& dto);

// The accounts of a list of rows: an absent list is empty; rows that did not read, rows without an account and
// accounts that do not map are dropped; the rest keep their order.
QList<Domain::Account> mapAccountRows(const std::optional<QList<Lossy<UserRowDTO>>>& rows);

} // namespace DataLayer

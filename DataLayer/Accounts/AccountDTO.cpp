/*
 * Reads an account record from JSON key by key with the Wire helpers, then maps it to
 * Domain::Account. Mapping normalizes along the way: flags default to false, empty texts to
 * absent, bad avatar URLs are dropped, and cosmetics and pranks are grouped only when their parts
 * are present. mapAccountRows applies mapAccount across a list, skipping rows that fail.
 */
#include "DataLayer/Accounts/AccountDTO.h"

#include "DataLayer/Accounts/ServerEmoji.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/WireReading.h"
#include "DataLayer/Wire/UnixTime.h"

namespace DataLayer {

AccountDTO AccountDTO::fromJson(const QJsonValue& json)
{
    using Wire::optional;
    // The type name labels decoding errors when the value is not an object.
    const QJsonObject o = Wire::object(json, QStringLiteral("AccountDTO"));
    AccountDTO dto;
    // The only required key; a missing or unreadable id fails the whole record.
    dto.id = Wire::required<FlexibleString>(o, QStringLiteral("id"));
    dto.username = optional<QString>(o, QStringLiteral("username"));
    dto.email = optional<QString>(o, QStringLiteral("email"));
    dto.avatarUrl = optional<QString>(o, QStringLiteral("avatarUrl"));
    dto.bio = optional<QString>(o, QStringLiteral("bio"));
    dto.website = optional<QString>(o, QStringLiteral("website"));
    dto.preferredEmoji = optional<QString>(o, QStringLiteral("preferredEmoji"));
    dto.coverPhotoPath = optional<QString>(o, QStringLiteral("coverPhotoPath"));
    dto.accessToken = optional<QString>(o, QStringLiteral("accessToken"));
    dto.createdAt = optional<FlexibleInt>(o, QStringLiteral("createdAt"));
    dto.isTemporary = optional<FlexibleBool>(o, QStringLiteral("isTemporary"));
    dto.isBot = optional<FlexibleBool>(o, QStringLiteral("isBot"));
    dto.isModerator = optional<FlexibleBool>(o, QStringLiteral("isModerator"));
    dto.isCurator = optional<FlexibleBool>(o, QStringLiteral("isCurator"));
    dto.isBanned = optional<FlexibleBool>(o, QStringLiteral("isBanned"));
    dto.disableFollow = optional<FlexibleBool>(o, QStringLiteral("disableFollow"));
    dto.score = optional<FlexibleInt>(o, QStringLiteral("score"));
    dto.frame = optional<QString>(o, QStringLiteral("frame"));
    // A few keys are snake_case on the wire, unlike the camelCase keys above.
    dto.nameColor = optional<QString>(o, QStringLiteral("name_color"));
    dto.flair = optional<QString>(o, QStringLiteral("flair"));
    dto.flairUntil = optional<FlexibleInt>(o, QStringLiteral("flair_until"));
    dto.daroduvId = optional<QString>(o, QStringLiteral("daroduv_id"));
    dto.prankKind = optional<QString>(o, QStringLiteral("prank_kind"));
    dto.prankUntil = optional<FlexibleInt>(o, QStringLiteral("prank_until"));
    dto.prankByName = optional<QString>(o, QStringLiteral("prank_by_name"));
    dto.isGod = optional<FlexibleBool>(o, QStringLiteral("isGod"));
    return dto;
}

UserRowDTO UserRowDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("UserRowDTO"));
    return UserRowDTO{Wire::optional<AccountDTO>(o, QStringLiteral("account"))};
}

namespace {

// A missing flag reads as false.
bool flag(const std::optional<FlexibleBool>& value)
{
    return value ? value->value : false;
}

// An empty text is treated like a missing one.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

Domain::Account mapAccount(const AccountDTO& dto)
{
    // An id of "" or "0" is refused, which also makes the row-mapping below drop it.
    if (dto.id.value.isEmpty() || dto.id.value == u"0")
        throw APIError::decoding(accountWithoutId);

    Domain::Account account;
    account.id = dto.id.value;
    account.username = dto.username;
    account.email = dto.email;
    // Parsed in strict mode. An empty or invalid URL leaves avatarURL unset instead of failing the
    // account.
    if (dto.avatarUrl && !dto.avatarUrl->isEmpty()) {
        const QUrl url(*dto.avatarUrl, QUrl::StrictMode);
        if (url.isValid())
            account.avatarURL = url;
    }
    account.bio = dto.bio;
    account.website = dto.website;
    account.preferredEmoji = decodeServerEmoji(dto.preferredEmoji);
    account.coverPhotoPath = dto.coverPhotoPath;
    account.accessToken = dto.accessToken;
    account.createdAt = unixTime(dto.createdAt);
    account.isTemporary = flag(dto.isTemporary);
    account.isBot = flag(dto.isBot);
    account.isModerator = flag(dto.isModerator);
    account.isCurator = flag(dto.isCurator);
    account.isBanned = flag(dto.isBanned);
    account.disableFollow = flag(dto.disableFollow);
    // A missing score becomes 0.
    account.score = dto.score ? dto.score->value : 0;

    Domain::Cosmetics cosmetics{dto.frame, dto.nameColor, decodeServerEmoji(dto.flair), unixTime(dto.flairUntil)};
    // The cosmetics group is kept only when frame, name colour or flair is present; an expiry time
    // alone does not count.
    if (cosmetics.frame || cosmetics.nameColor || cosmetics.flair)
        account.cosmetics = cosmetics;

    account.daroduvId = nonEmpty(dto.daroduvId);
    // A prank needs a non-empty kind and an expiry above 0, so prank_until 0 means no prank. An
    // empty prank_by_name becomes absent.
    if (dto.prankKind && !dto.prankKind->isEmpty() && dto.prankUntil && dto.prankUntil->value > 0)
        account.prank = Domain::Prank{*dto.prankKind, *unixTime(dto.prankUntil), nonEmpty(dto.prankByName)};
    // Set only when the server sent the key; otherwise god keeps its default.
    if (dto.isGod)
        account.god = dto.isGod->value;
    return account;
}

QList<Domain::Account> mapAccountRows(const std::optional<QList<Lossy<UserRowDTO>>>& rows)
{
    QList<Domain::Account> accounts;
    if (!rows)
        return accounts;
    for (const Lossy<UserRowDTO>& row : *rows) {
        if (!row.value || !row.value->account)
            continue;
        // Only APIError from mapAccount is swallowed; the account is skipped and later rows still
        // map.
        try {
            accounts.append(mapAccount(*row.value->account));
        } catch (const APIError&) {
        }
    }
    return accounts;
}

} // namespace DataLayer

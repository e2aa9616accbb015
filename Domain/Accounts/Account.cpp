/*
 * Implements the account rules that need other types, and the JSON form of an account. toJson and
 * fromJson use the same keys, so a field added to Account needs a line in both, and the defaulted
 * == compares it too.
 */
#include "Domain/Accounts/Account.h"

#include "Domain/Accounts/ScoreLevel.h"
#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

bool Account::reviewsTemplates() const
{
    // The score must be strictly above the threshold; a score equal to ScoreLevel::maximumAbove
    // does not qualify.
    return isModerator || isAdmin() || score > ScoreLevel::maximumAbove;
}

std::optional<Prank> Account::livePrank(Support::Date time) const
{
    // An expired prank reads as none; the stored prank is returned only while isLive holds at the
    // given time.
    if (prank && prank->isLive(time))
        return prank;
    return std::nullopt;
}

Account Account::withoutAccessToken() const
{
    // Works on a full copy, so the original keeps its token; only accessToken is cleared.
    Account copy = *this;
    copy.accessToken.reset();
    return copy;
}

QJsonObject Account::toJson() const
{
    const auto text = [](const QString& s) { return QJsonValue(s); };
    // The eight non-optional fields are always written, with the qint64 score going through
    // number().
    QJsonObject o{{"id", id},
                  {"isTemporary", isTemporary},
                  {"isBot", isBot},
                  {"isModerator", isModerator},
                  {"isCurator", isCurator},
                  {"isBanned", isBanned},
                  {"disableFollow", disableFollow},
                  {"score", number(score)}};
    // Each optional key has its own converter. Dates go through date() with their key, cosmetics
    // and prank through their own toJson, and god as a plain bool so a stored false is kept.
    putOptional(o, "username", username, text);
    putOptional(o, "email", email, text);
    putOptional(o, "avatarURL", avatarURL, [](const QUrl& u) { return url(u); });
    putOptional(o, "bio", bio, text);
    putOptional(o, "website", website, text);
    putOptional(o, "preferredEmoji", preferredEmoji, text);
    putOptional(o, "coverPhotoPath", coverPhotoPath, text);
    putOptional(o, "accessToken", accessToken, text);
    putOptional(o, "createdAt", createdAt, [](const Support::Date& d) { return date(d, "createdAt"); });
    putOptional(o, "cosmetics", cosmetics, [](const Cosmetics& c) { return c.toJson(); });
    putOptional(o, "daroduvId", daroduvId, text);
    putOptional(o, "prank", prank, [](const Prank& p) { return p.toJson(); });
    putOptional(o, "god", god, [](bool g) { return QJsonValue(g); });
    return o;
}

Account Account::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // Fields read with required are exactly the ones toJson always writes. Nested cosmetics and
    // prank are parsed by their own fromJson through optionalWith.
    return Account{
        .id = required<QString>(o, "id"),
        .username = optional<QString>(o, "username"),
        .email = optional<QString>(o, "email"),
        .avatarURL = optional<QUrl>(o, "avatarURL"),
        .bio = optional<QString>(o, "bio"),
        .website = optional<QString>(o, "website"),
        .preferredEmoji = optional<QString>(o, "preferredEmoji"),
        .coverPhotoPath = optional<QString>(o, "coverPhotoPath"),
        .accessToken = optional<QString>(o, "accessToken"),
        .createdAt = optional<Support::Date>(o, "createdAt"),
        .isTemporary = required<bool>(o, "isTemporary"),
        .isBot = required<bool>(o, "isBot"),
        .isModerator = required<bool>(o, "isModerator"),
        .isCurator = required<bool>(o, "isCurator"),
        .isBanned = required<bool>(o, "isBanned"),
        .disableFollow = required<bool>(o, "disableFollow"),
        .score = required<qint64>(o, "score"),
        .cosmetics = optionalWith(o, "cosmetics", Cosmetics::fromJson),
        .daroduvId = optional<QString>(o, "daroduvId"),
        .prank = optionalWith(o, "prank", Prank::fromJson),
        .god = optional<bool>(o, "god"),
    };
}

} // namespace Domain

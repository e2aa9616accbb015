/*
 * Reads achievement, category and leaderboard-row records from JSON with the Wire helpers, each
 * naming its record type to Wire::object. Only the achievement and category ids are read with
 * Wire::required; every other member goes through Wire::optional, so the repository decides what
 * an absent member means.
 */
#include "DataLayer/Economy/AchievementWireRecords.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

AchievementDTO::CategoryDTO AchievementDTO::CategoryDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("AchievementDTO.CategoryDTO"));
    // Only the category id is read as required; the name and icon go through Wire::optional.
    return CategoryDTO{Wire::required<FlexibleInt>(o, QStringLiteral("id")), Wire::optional<QString>(o, QStringLiteral("name")),
                       Wire::optional<QString>(o, QStringLiteral("icon"))};
}

AchievementDTO AchievementDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("AchievementDTO"));
    AchievementDTO dto;
    dto.id = Wire::required<FlexibleInt>(o, QStringLiteral("id"));
    dto.name = Wire::optional<QString>(o, QStringLiteral("name"));
    dto.description = Wire::optional<QString>(o, QStringLiteral("description"));
    dto.icon = Wire::optional<QString>(o, QStringLiteral("icon"));
    // The category is read as its own record through the Wire helpers.
    dto.category = Wire::optional<CategoryDTO>(o, QStringLiteral("category"));
    dto.earned = Wire::optional<FlexibleBool>(o, QStringLiteral("earned"));
    return dto;
}

LeaderboardRowDTO LeaderboardRowDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("LeaderboardRowDTO"));
    // All three members are optional, so a row with none of them still reads; the repository later
    // drops rows without a user account.
    return LeaderboardRowDTO{Wire::optional<UserRowDTO>(o, QStringLiteral("user")),
                             Wire::optional<FlexibleInt>(o, QStringLiteral("score")),
                             Wire::optional<FlexibleInt>(o, QStringLiteral("rank"))};
}

} // namespace DataLayer

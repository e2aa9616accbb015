/*
 * Declares the server's achievement and leaderboard-row records, each read from JSON by its
 * fromJson.
 */
#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace DataLayer {

struct AchievementDTO {
    // An achievement's category; the repository attaches it only when its id is 1 or more.
    struct CategoryDTO {
        FlexibleInt id;
        std::optional<QString> name;
        std::optional<QString> icon;

        static CategoryDTO fromJson(const QJsonValue& json);
    };

    FlexibleInt id;
    std::optional<QString> name;
    std::optional<QString> description;
    // An icon file name under the icon folder.
    std::optional<QString> icon;
    std::optional<CategoryDTO> category;
    // Absent reads as not earned.
    std::optional<FlexibleBool> earned;

    static AchievementDTO fromJson(const QJsonValue& json);
};

struct LeaderboardRowDTO {
    std::optional<UserRowDTO> user;
    std::optional<FlexibleInt> score;
    // A value below 1 is treated as no rank.
    std::optional<FlexibleInt> rank;

    static LeaderboardRowDTO fromJson(const QJsonValue& json);
};

} // namespace DataLayer

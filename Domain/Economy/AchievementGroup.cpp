/*
 * Groups achievements for the achievements screen and measures each group's earned share.
 * `grouping` puts each achievement in a bucket keyed by category id, or by `uncategorisedId` when
 * it has no category. It sorts each bucket by id and names the group after its first member.
 */
#include "Domain/Economy/AchievementGroup.h"

#include "Support/Localization.h"

#include <algorithm>
#include <map>

namespace Domain {

qint64 AchievementGroup::earnedCount() const
{
    return std::count_if(achievements.begin(), achievements.end(), [](const Achievement& a) { return a.isEarned; });
}

double AchievementGroup::progress() const
{
    if (achievements.isEmpty())
        return 0;
    // For example, 3 earned out of 4 gives 0.75.
    return double(earnedCount()) / double(achievements.size());
}

QList<AchievementGroup> AchievementGroup::grouping(const QList<Achievement>& achievements)
{
    // An ordered map gives the group numbers ascending.
    std::map<qint64, QList<Achievement>> byGroup;
    for (const Achievement& achievement : achievements)
        byGroup[achievement.category ? achievement.category->id : uncategorisedId].append(achievement);

    QList<AchievementGroup> groups;
    for (auto& [number, members] : byGroup) {
        // A stable sort keeps the input order among achievements that share an id.
        std::stable_sort(members.begin(), members.end(),
                         [](const Achievement& a, const Achievement& b) { return a.id < b.id; });
        // Each bucket got at least one append, so `first()` exists. After sorting it is the
        // lowest-id member, whose category name and icon win even if other members carry different
        // ones.
        const std::optional<Achievement::Category>& category = members.first().category;
        groups.append(AchievementGroup{number,
                                       category ? category->name : Support::Localization::text("More"),
                                       category ? category->iconURL : std::nullopt, members});
    }
    return groups;
}

} // namespace Domain

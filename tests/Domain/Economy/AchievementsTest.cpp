/*
 * Covers the pure achievement models: grouping achievements by category, a group's earned count
 * and progress, and the mapping between achievement triggers and their raw numbers. Small builders
 * make achievements and categories, and the results are checked by id lists and fields.
 */
#include "Domain/Economy/AchievementGroup.h"
#include "Domain/Economy/AchievementTrigger.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Builds an achievement named "a<id>" with the description "do <id>" and no icon.
Achievement achievementIn(qint64 id, std::optional<Achievement::Category> category, bool earned = false)
{
    const QString name = QStringLiteral("a%1").arg(id);
    return Achievement{id, name, QStringLiteral("do %1").arg(id), std::nullopt, category, earned};
}

Achievement::Category category(qint64 id, QString name)
{
    // The icon URL carries the category id, so a test can tell which achievement's category named
    // the group.
    return Achievement::Category{id, std::move(name), QUrl(QStringLiteral("https://example.com/%1.png").arg(id))};
}

QList<qint64> idsOf(const QList<Achievement>& achievements)
{
    QList<qint64> ids;
    for (const Achievement& a : achievements)
        ids.append(a.id);
    return ids;
}

} // namespace

TEST(AchievementGroup, GroupsByCategoryWithTheUncategorisedLast)
{
    EXPECT_TRUE(AchievementGroup::grouping({}).isEmpty());

    // Category 3 appears three times under three names. The groups come out ordered by category
    // id, and achievements within a group are ordered by id.
    const QList<AchievementGroup> groups = AchievementGroup::grouping({
        achievementIn(7, category(3, "Social")),
        achievementIn(4, std::nullopt),
        achievementIn(2, category(3, "Renamed later")),
        achievementIn(5, category(1, "Memes")),
        achievementIn(9, category(3, "Other name")),
    });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].id, 1);
    EXPECT_EQ(groups[0].name, "Memes");
    EXPECT_EQ(groups[1].id, 3);
    EXPECT_EQ(idsOf(groups[1].achievements), (QList<qint64>{2, 7, 9}));
    // The lowest id names and pictures the group.
    EXPECT_EQ(groups[1].name, "Renamed later");
    EXPECT_EQ(groups[1].iconURL, QUrl("https://example.com/3.png"));
    // The uncategorised group takes the largest qint64 id so that it sorts last, and has a fixed
    // name and no icon.
    EXPECT_EQ(groups[2].id, std::numeric_limits<qint64>::max());
    EXPECT_EQ(groups[2].name, "More");
    EXPECT_EQ(groups[2].iconURL, std::nullopt);
    EXPECT_EQ(idsOf(groups[2].achievements), QList<qint64>{4});
}

TEST(AchievementGroup, EarnedCountAndProgress)
{
    // Progress is earned over total, for example 3 of 4 gives 0.75. An empty group gives 0 rather
    // than dividing by zero.
    const struct {
        QList<bool> earned;
        qint64 count;
        double progress;
    } cases[] = {
        {{true, true, false, true}, 3, 0.75},
        {{}, 0, 0.0},
        {{false, false}, 0, 0.0},
        {{true}, 1, 1.0},
        {{true, false, false}, 1, 1.0 / 3.0},
    };
    for (const auto& c : cases) {
        AchievementGroup group{1, "g", std::nullopt, {}};
        for (qsizetype i = 0; i < c.earned.size(); ++i)
            group.achievements.append(achievementIn(i, std::nullopt, c.earned[i]));
        EXPECT_EQ(group.earnedCount(), c.count);
        EXPECT_DOUBLE_EQ(group.progress(), c.progress);
    }
}

TEST(AchievementTrigger, RawValues)
{
    const QList<AchievementTrigger>& all = allAchievementTriggers();
    // There are nine triggers whose raw values run 0 to 8 in list order. achievementTrigger
    // inverts rawValue and returns nullopt for anything outside that range, including the minimum
    // qint64.
    ASSERT_EQ(all.size(), 9);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(rawValue(all[i]), i);
        EXPECT_EQ(achievementTrigger(i), all[i]);
    }
    EXPECT_EQ(achievementTrigger(0), AchievementTrigger::likeGiven);
    EXPECT_EQ(achievementTrigger(8), AchievementTrigger::sharedMeme);
    for (const qint64 bad : {qint64(9), qint64(-1), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(achievementTrigger(bad), std::nullopt) << bad;
}

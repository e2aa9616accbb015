/*
 * Maps achievements to badge art. A fixed table gives each badged id its tier, and both the image
 * name and the tier lookups go through it. An id outside the table has no image and falls back to
 * bronze.
 */
#include "Presentation/Economy/AchievementArt.h"

namespace Presentation::AchievementArt {

std::optional<Tier> tier(int rawValue)
{
    // The bounds rely on special and cosmic being the lowest and highest raw values, 0 and 6; for
    // example, 7 or -1 give none.
    if (rawValue < static_cast<int>(Tier::special) || rawValue > static_cast<int>(Tier::cosmic))
        return std::nullopt;
    return static_cast<Tier>(rawValue);
}

const QHash<qint64, Tier>& tiers()
{
    // A function-local static: built exactly once, also when first read from two threads at once.
    static const QHash<qint64, Tier> table{
        {1, Tier::bronze},    {2, Tier::special},   {3, Tier::silver},   {4, Tier::gold},     {8, Tier::bronze},
        {9, Tier::silver},    {10, Tier::gold},     {11, Tier::diamond}, {12, Tier::special}, {13, Tier::special},
        {14, Tier::bronze},   {15, Tier::silver},   {16, Tier::gold},    {17, Tier::platinum}, {18, Tier::diamond},
        {19, Tier::cosmic},   {20, Tier::cosmic},   {21, Tier::cosmic},  {22, Tier::bronze},  {23, Tier::silver},
        {24, Tier::gold},     {25, Tier::platinum}, {26, Tier::diamond}, {27, Tier::cosmic},  {28, Tier::bronze},
        {29, Tier::silver},   {30, Tier::gold},     {31, Tier::diamond}, {32, Tier::cosmic},
    };
    return table;
}

std::optional<QString> imageName(qint64 achievementId)
{
    if (!tiers().contains(achievementId))
        return std::nullopt;
    // For id 9 this gives "achievement-9".
    return QStringLiteral("achievement-") + QString::number(achievementId);
}

std::optional<QString> imageName(const Domain::Achievement& achievement)
{
    return imageName(achievement.id);
}

Tier tier(const Domain::Achievement& achievement)
{
    return tiers().value(achievement.id, Tier::bronze);
}

} // namespace Presentation::AchievementArt

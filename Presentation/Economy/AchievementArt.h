#pragma once

#include "Domain/Economy/Achievement.h"

#include <QHash>
#include <QString>
#include <optional>

namespace Presentation {

// The badge picture and tier of each known achievement, for the achievements screens.
namespace AchievementArt {

enum class Tier { special = 0, bronze = 1, silver = 2, gold = 3, platinum = 4, diamond = 5, cosmic = 6 };

// None outside 0 to 6.
std::optional<Tier> tier(int rawValue);
// The tier of every achievement that has a badge, by achievement id. Built once; read from any thread.
const QHash<qint64, Tier>& tiers();
// "achievement-" and the id, for the achievements that have a badge; none for the others.
std::optional<QString> imageName(qint64 achievementId);
std::optional<QString> imageName(const Domain::Achievement& achievement);
// Bronze for an achievement without a badge.
Tier tier(const Domain::Achievement& achievement);

} // namespace AchievementArt

} // namespace Presentation

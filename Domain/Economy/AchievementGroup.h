#pragma once

#include "Domain/Economy/Achievement.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <limits>
#include <optional>

namespace Domain {

// The achievements of one category, as the achievements screen shows them.
struct AchievementGroup {
    // The id of the group of achievements without a category, which therefore sorts last.
    static constexpr qint64 uncategorisedId = std::numeric_limits<qint64>::max();

    qint64 id = 0;
    QString name;
    std::optional<QUrl> iconURL;
    // By id, ascending.
    QList<Achievement> achievements;

    qint64 earnedCount() const;
    // The earned share from 0 to 1; 0 for a group without achievements.
    double progress() const;

    // Groups by category id ascending, the achievements without a category last under "More". A category
    // group takes its name and picture from its lowest-id achievement.
    static QList<AchievementGroup> grouping(const QList<Achievement>& achievements);

    bool operator==(const AchievementGroup&) const = default;
};

} // namespace Domain

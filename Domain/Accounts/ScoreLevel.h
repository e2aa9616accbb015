#pragma once

#include <QString>
#include <QtGlobal>

namespace Domain {

// An account's level, 1 to 10, follows from its score.
struct ScoreLevel {
    static constexpr int maximum = 10;
    static constexpr qint64 maximumAbove = 50000;

    // One more than the number of thresholds strictly below the score: a score on a threshold stays below it.
    static int level(qint64 score);
    // The emoji of a level (1 to 10); levels outside that range are clamped.
    static QString emoji(int level);
};

} // namespace Domain

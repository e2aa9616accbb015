/*
 * Derives an account's level from its score and picks the emoji shown for a level.
 */
#include "Domain/Accounts/ScoreLevel.h"

#include <algorithm>
#include <array>

namespace Domain {

int ScoreLevel::level(qint64 score)
{
    // Nine thresholds give levels 1 to 10. A score of 100 passes only 50 and gets level 2, and a
    // score above 50000 passes all nine and gets 10.
    static constexpr std::array<qint64, 9> thresholds{50, 100, 250, 1000, 2000, 4000, 10000, 25000, maximumAbove};
    int level = 1;
    for (qint64 threshold : thresholds) {
        if (threshold < score)
            ++level;
    }
    return level;
}

QString ScoreLevel::emoji(int level)
{
    static const std::array<QString, maximum> emoji{
        QStringLiteral("\U0001F423"),       QStringLiteral("\U0001F476\U0001F3FC"), QStringLiteral("\U0001F44D\U0001F3FC"),
        QStringLiteral("\U0001F602"),       QStringLiteral("\U0001F525"),           QStringLiteral("\U0001F389"),
        QStringLiteral("\u26A1\uFE0F"),     QStringLiteral("\U0001F3C6"),           QStringLiteral("\U0001F451"),
        QStringLiteral("\U0001F4A9"),
    };
    return emoji[std::clamp(level, 1, maximum) - 1];
}

} // namespace Domain

/*
 * Builds the shown leaderboard from the server's rows and splits it for display. `fromEntries`
 * fills `top` and `you`, and `podium`, `belowPodium` and `youBelow` read only those two fields.
 * Rows without a rank never reach `top`.
 */
#include "Domain/Economy/Leaderboard.h"

#include <algorithm>

namespace Domain {

Leaderboard Leaderboard::fromEntries(const QList<LeaderboardEntry>& entries, const std::optional<QString>& viewerId,
                                     qint64 size)
{
    Leaderboard board;
    for (const LeaderboardEntry& entry : entries) {
        // Rows without a rank or outside 1 to `size` are dropped. For example, with size 5 the
        // ranks 3, 1, 7, 1 keep 3, 1 and 1.
        if (entry.rank && *entry.rank >= 1 && *entry.rank <= size)
            board.top.append(entry);
    }
    // The sort is stable, so tied ranks keep the server's order: the example gives the first 1,
    // the second 1, then 3. Every kept row has a rank, so the dereference always has a value.
    std::stable_sort(board.top.begin(), board.top.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return *a.rank < *b.rank; });
    if (viewerId) {
        // The search covers all rows, not only `top`, so the viewer's row is found even when it is
        // unranked or ranked beyond `size`. The first match wins.
        const auto mine = std::find_if(entries.begin(), entries.end(),
                                       [&](const LeaderboardEntry& entry) { return entry.account.id == *viewerId; });
        if (mine != entries.end())
            board.you = *mine;
    }
    return board;
}

QList<LeaderboardEntry> Leaderboard::podium() const
{
    QList<LeaderboardEntry> rows;
    for (const LeaderboardEntry& entry : top) {
        if (entry.rank && *entry.rank >= 1 && *entry.rank <= 3)
            rows.append(entry);
    }
    return rows;
}

QList<LeaderboardEntry> Leaderboard::belowPodium() const
{
    QList<LeaderboardEntry> rows;
    for (const LeaderboardEntry& entry : top) {
        // Since `top` only holds ranks from 1 up, this list and `podium` together cover every row
        // of it.
        if (entry.rank && *entry.rank > 3)
            rows.append(entry);
    }
    return rows;
}

std::optional<LeaderboardEntry> Leaderboard::youBelow() const
{
    if (!you)
        return std::nullopt;
    const QString& mine = you->account.id;
    const auto isMine = [&mine](const LeaderboardEntry& entry) { return entry.account.id == mine; };
    // Rows match by account id, not the whole row, so a row in `top` with a different score still
    // hides the viewer's row.
    if (std::any_of(top.begin(), top.end(), isMine))
        return std::nullopt;
    return you;
}

} // namespace Domain

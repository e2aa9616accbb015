/*
 * Works out a meme's counters after the viewer changes a vote, on a copy of them.
 */
#include "Domain/Feed/MemeCounts.h"

#include <algorithm>

namespace Domain {

MemeCounts MemeCounts::movingVote(std::optional<VoteChoice> from, std::optional<VoteChoice> to) const
{
    MemeCounts moved = *this;
    // Moving from up to down with 0 likes and 4 dislikes gives 0 likes and 5 dislikes.
    if (from == VoteChoice::up)
        moved.likes = std::max<qint64>(moved.likes - 1, 0);
    else if (from == VoteChoice::down)
        moved.dislikes = std::max<qint64>(moved.dislikes - 1, 0);
    // An absent `to` only takes the old vote away; an absent `from` only adds the new one.
    if (to == VoteChoice::up)
        ++moved.likes;
    else if (to == VoteChoice::down)
        ++moved.dislikes;
    return moved;
}

} // namespace Domain

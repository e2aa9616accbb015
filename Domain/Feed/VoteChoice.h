#pragma once

namespace Domain {

// A vote on a meme or a comment. No vote is an absent VoteChoice.
enum class VoteChoice { up, down };

inline bool doesLike(VoteChoice choice)
{
    return choice == VoteChoice::up;
}

} // namespace Domain

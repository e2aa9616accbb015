/*
 * Works out a comment's vote counts after the viewer taps up or down.
 */
#include "Domain/Feed/Comments/MemeComment.h"

namespace Domain {

MemeComment::Votes MemeComment::Votes::choosing(VoteChoice choice) const
{
    Votes next = *this;
    if (yours == VoteChoice::up)
        --next.up;
    else if (yours == VoteChoice::down)
        --next.down;
    // Example: up 5, yours up, tap up gives up 4 with no vote of yours.
    if (yours == choice) {
        next.yours.reset();
        return next;
    }
    if (choice == VoteChoice::up)
        ++next.up;
    else
        ++next.down;
    next.yours = choice;
    return next;
}

} // namespace Domain

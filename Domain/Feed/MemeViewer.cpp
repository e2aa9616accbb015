/*
 * Turns an account into a viewer's identity and flags, and answers rights questions from them. may
 * looks up an action's requirement in one table and tests it against ownership and the staff
 * flags; canDelete uses ownership alone.
 */
#include "Domain/Feed/MemeViewer.h"

#include <array>
#include <utility>

namespace Domain {

namespace {
// Every meme action and who may do it. The creator manages a meme; staff curate other people's memes; only
// moderators take a repost mark away.
constexpr std::array<std::pair<MemeAction, MemeViewer::Requirement>, 7> memeActionRights{{
    {MemeAction::setPrivate, MemeViewer::Requirement::creator},
    {MemeAction::setCommentsDisabled, MemeViewer::Requirement::creator},
    {MemeAction::deleteMeme, MemeViewer::Requirement::creator},
    {MemeAction::addTags, MemeViewer::Requirement::creator},
    {MemeAction::feature, MemeViewer::Requirement::curatorOfOthers},
    {MemeAction::markRepost, MemeViewer::Requirement::curatorOfOthers},
    {MemeAction::unmarkRepost, MemeViewer::Requirement::moderator},
}};
} // namespace

// With no account every field keeps its default, so owns, wrote and every requirement in may fail.
MemeViewer::MemeViewer(const std::optional<Account>& account)
{
    if (!account)
        return;
    accountId = account->id;
    isModerator = account->isModerator || account->isAdmin();
    isCurator = account->isCurator;
    isGod = account->isGod();
}

// A linear scan over seven pairs; an action missing from the table would fall back to the
// moderator requirement.
MemeViewer::Requirement MemeViewer::requirement(MemeAction action)
{
    for (const auto& [listed, requirement] : memeActionRights) {
        if (listed == action)
            return requirement;
    }
    return Requirement::moderator; // every action is listed above
}

bool MemeViewer::owns(const FeedMeme& meme) const
{
    // Both ids must be present: a signed-out viewer, or a meme without a creator, gives false.
    return accountId && meme.creator && meme.creator->id == *accountId;
}

bool MemeViewer::wrote(const MemeComment& comment) const
{
    return accountId && comment.author && comment.author->id == *accountId;
}

bool MemeViewer::may(MemeAction action, const FeedMeme& meme) const
{
    switch (requirement(action)) {
    case Requirement::creator: return owns(meme);
    // A moderator who created the meme is refused here, so nobody can feature or mark their own
    // meme as a repost.
    case Requirement::curatorOfOthers: return (isModerator || isCurator) && !owns(meme);
    case Requirement::moderator: return isModerator;
    }
    return false;
}

bool MemeViewer::canDelete(const MemeComment& comment, const FeedMeme& meme) const
{
    if (!accountId || comment.isDeleted)
        return false;
    return wrote(comment) || owns(meme);
}

} // namespace Domain

#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/Comments/MemeComment.h"
#include "Domain/Feed/FeedMeme.h"

#include <QString>
#include <optional>

namespace Domain {

// What can be done to a meme beyond voting and bookmarking, as far as rights go.
enum class MemeAction { setPrivate, setCommentsDisabled, deleteMeme, addTags, feature, markRepost, unmarkRepost };

// The viewer's identity and staff flags, with the rights tests the screens ask before offering an action and
// the use cases ask again, on a freshly restored account, before sending it.
struct MemeViewer {
    // Who must the viewer be for an action.
    enum class Requirement {
        // The meme's creator.
        creator,
        // A moderator or curator who did not create the meme.
        curatorOfOthers,
        // A moderator, whoever created the meme.
        moderator,
    };

    std::optional<QString> accountId;
    bool isModerator = false;
    bool isCurator = false;
    bool isGod = false;

    MemeViewer() = default;
    MemeViewer(std::optional<QString> accountId, bool isModerator, bool isCurator, bool isGod)
        : accountId(std::move(accountId)), isModerator(isModerator), isCurator(isCurator), isGod(isGod)
    {
    }
    // Without an account: no id and no flags. An administrator counts as a moderator.
    explicit MemeViewer(const std::optional<Account>& account);

    static Requirement requirement(MemeAction action);

    bool isAdmin() const { return accountId == u"1" || isGod; }
    bool owns(const FeedMeme& meme) const;
    bool wrote(const MemeComment& comment) const;
    // Whether the viewer may do `action` to `meme`.
    bool may(MemeAction action, const FeedMeme& meme) const;
    bool canCurate(const FeedMeme& meme) const { return may(MemeAction::feature, meme); }
    // One's own comment, or any comment on one's own meme; never a deleted one, never without an account.
    // Staff flags play no part.
    bool canDelete(const MemeComment& comment, const FeedMeme& meme) const;

    bool operator==(const MemeViewer&) const = default;
};

} // namespace Domain

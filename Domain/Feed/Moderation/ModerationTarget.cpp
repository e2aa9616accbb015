/*
 * Answers questions about a target by branching on whether its variant holds a meme or an account.
 */
#include "Domain/Feed/Moderation/ModerationTarget.h"

namespace Domain {

QString ModerationTarget::id() const
{
    if (const FeedMeme* meme = asMeme())
        return meme->id;
    return std::get<Account>(value).id;
}

std::optional<Account> ModerationTarget::account() const
{
    // Absent when the meme has no creator.
    if (const FeedMeme* meme = asMeme())
        return meme->creator;
    return std::get<Account>(value);
}

const QList<ReportReason>& ModerationTarget::reasons() const
{
    return asMeme() ? ReportReasons::forMemes() : ReportReasons::forAccounts();
}

} // namespace Domain

/*
 * Trims a draft's text with the shared helper; `canPost` relies on it to reject drafts of white
 * space alone.
 */
#include "Domain/Feed/Comments/CommentDraft.h"

#include "Support/Text/Trimming.h"

namespace Domain {

QString CommentDraft::trimmedText() const
{
    return Support::Text::trimmedWhitespaceAndNewlines(text);
}

} // namespace Domain

/*
 * Gives each refusal of a comment action a kind and a fixed English message, which is passed to
 * the base error.
 */
#include "Domain/Feed/Comments/CommentActionError.h"

namespace Domain {

namespace {
QString describeCommentActionError(CommentActionError::Kind kind)
{
    switch (kind) {
    case CommentActionError::Kind::commentsOff: return QStringLiteral("comments are turned off");
    case CommentActionError::Kind::empty: return QStringLiteral("nothing to post");
    case CommentActionError::Kind::notAllowed: return QStringLiteral("not allowed to delete this comment");
    }
    // Reached only for a value outside the three kinds.
    return {};
}
} // namespace

CommentActionError::CommentActionError(Kind kind) : Support::Error(describeCommentActionError(kind)), m_kind(kind) {}

} // namespace Domain

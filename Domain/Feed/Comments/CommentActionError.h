#pragma once

#include "Support/Errors.h"

namespace Domain {

// Why a comment action was refused before anything was sent. The screens word it.
class CommentActionError : public Support::Error {
public:
    enum class Kind {
        // Posting on a meme whose comments are turned off.
        commentsOff,
        // Posting a draft that cannot be posted.
        empty,
        // Deleting a comment the viewer may not delete.
        notAllowed,
    };

    explicit CommentActionError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const CommentActionError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace Domain

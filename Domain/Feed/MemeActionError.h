#pragma once

#include "Support/Errors.h"

namespace Domain {

// Why a meme action was refused before anything was sent. The screens word it.
class MemeActionError : public Support::Error {
public:
    enum class Kind {
        // The action is the creator's and the viewer is not the creator.
        notYours,
        // The viewer lacks the staff right the action needs.
        notAllowed,
        // The link given for a repost mark is no acceptable web address.
        invalidLink,
    };

    explicit MemeActionError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const MemeActionError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace Domain

#pragma once

#include "Support/Errors.h"

namespace Domain {

// Why the moderation use case refused before contacting the server. The screens word it.
class ModerationError : public Support::Error {
public:
    enum class Kind {
        // No signed-in account, or one that is not staff.
        notAllowed,
        // A removal decided for an account.
        nothingToRemove,
        // A ban decided for a meme without a creator.
        noPoster,
    };

    explicit ModerationError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const ModerationError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace Domain

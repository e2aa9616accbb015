#pragma once

#include "Support/Errors.h"

#include <QString>

namespace Domain {

// The refusals of staff operations. The words shown belong to the moderation and role screens.
class AdminError : public Support::Error {
public:
    enum class Kind {
        // No signed-in account, a missing permission, or a target that may not receive a role.
        notAllowed,
        emptySearchTerms,
        emptyTopic,
        // A template of the GIF service, not of the library.
        notInLibrary,
        // A god may not take the god role from their own account.
        ownGodRole,
    };

    explicit AdminError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const AdminError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

QString rawName(AdminError::Kind kind);

} // namespace Domain

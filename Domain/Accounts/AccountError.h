#pragma once

#include "Support/Errors.h"

#include <QString>

namespace Domain {

// The refusals of account operations. The words shown for each case belong to the account screens; the
// message is for logs only.
class AccountError : public Support::Error {
public:
    enum class Kind {
        invalidUsername,
        usernameTaken,
        invalidEmail,
        emailTaken,
        weakPassword,
        wrongPassword,
        notYourself,
        needsSignIn,
        invalidWebsite,
        needsLevelForEmoji,
        needsLevelForPicture,
        reservedEmoji,
    };

    explicit AccountError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const AccountError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

QString rawName(AccountError::Kind kind);

} // namespace Domain

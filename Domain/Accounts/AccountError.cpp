/*
 * Gives each account error kind a stable text name and builds the error's log message from it.
 */
#include "Domain/Accounts/AccountError.h"

namespace Domain {

QString rawName(AccountError::Kind kind)
{
    using K = AccountError::Kind;
    // Each name is the enumerator's own spelling; a value outside the enum falls to the empty
    // string below.
    switch (kind) {
    case K::invalidUsername: return QStringLiteral("invalidUsername");
    case K::usernameTaken: return QStringLiteral("usernameTaken");
    case K::invalidEmail: return QStringLiteral("invalidEmail");
    case K::emailTaken: return QStringLiteral("emailTaken");
    case K::weakPassword: return QStringLiteral("weakPassword");
    case K::wrongPassword: return QStringLiteral("wrongPassword");
    case K::notYourself: return QStringLiteral("notYourself");
    case K::needsSignIn: return QStringLiteral("needsSignIn");
    case K::invalidWebsite: return QStringLiteral("invalidWebsite");
    case K::needsLevelForEmoji: return QStringLiteral("needsLevelForEmoji");
    case K::needsLevelForPicture: return QStringLiteral("needsLevelForPicture");
    case K::reservedEmoji: return QStringLiteral("reservedEmoji");
    }
    return QString();
}

// For Kind::usernameTaken the message is "AccountError.usernameTaken"; equality in the header
// looks only at the kind.
AccountError::AccountError(Kind kind) : Support::Error(QStringLiteral("AccountError.") + rawName(kind)), m_kind(kind)
{
}

} // namespace Domain

/*
 * Gives each refusal kind a fixed name and builds the error's text from it, e.g. ownGodRole
 * becomes "AdminError.ownGodRole".
 */
#include "Domain/Accounts/AdminError.h"

namespace Domain {

QString rawName(AdminError::Kind kind)
{
    using K = AdminError::Kind;
    switch (kind) {
    case K::notAllowed: return QStringLiteral("notAllowed");
    case K::emptySearchTerms: return QStringLiteral("emptySearchTerms");
    case K::emptyTopic: return QStringLiteral("emptyTopic");
    case K::notInLibrary: return QStringLiteral("notInLibrary");
    case K::ownGodRole: return QStringLiteral("ownGodRole");
    }
    // Reached only for a value outside the listed kinds.
    return QString();
}

AdminError::AdminError(Kind kind) : Support::Error(QStringLiteral("AdminError.") + rawName(kind)), m_kind(kind)
{
}

} // namespace Domain

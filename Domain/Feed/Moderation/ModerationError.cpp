/*
 * Gives each ModerationError kind a fixed message for its base error, chosen once at construction.
 */
#include "Domain/Feed/Moderation/ModerationError.h"

namespace Domain {

namespace {
QString describeModerationError(ModerationError::Kind kind)
{
    switch (kind) {
    case ModerationError::Kind::notAllowed: return QStringLiteral("moderation: not staff");
    case ModerationError::Kind::nothingToRemove: return QStringLiteral("moderation: nothing to remove");
    case ModerationError::Kind::noPoster: return QStringLiteral("moderation: the meme has no poster");
    }
    // Reached only for a value outside the enumeration; the message is then empty.
    return {};
}
} // namespace

ModerationError::ModerationError(Kind kind) : Support::Error(describeModerationError(kind)), m_kind(kind) {}

} // namespace Domain

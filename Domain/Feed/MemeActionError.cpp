/*
 * Gives a MemeActionError its message text from its kind and keeps the kind so screens can word
 * the error themselves.
 */
#include "Domain/Feed/MemeActionError.h"

namespace Domain {

namespace {
QString describeMemeActionError(MemeActionError::Kind kind)
{
    switch (kind) {
    case MemeActionError::Kind::notYours: return QStringLiteral("not the meme's creator");
    case MemeActionError::Kind::notAllowed: return QStringLiteral("not allowed for this viewer");
    case MemeActionError::Kind::invalidLink: return QStringLiteral("not a web link");
    }
    // Reached only for a value outside the enumerators, which yields an empty message.
    return {};
}
} // namespace

// The message is fixed by the kind, which is why equality compares only the kind.
MemeActionError::MemeActionError(Kind kind) : Support::Error(describeMemeActionError(kind)), m_kind(kind) {}

} // namespace Domain

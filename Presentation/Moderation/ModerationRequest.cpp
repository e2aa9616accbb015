/*
 * Forms a request's id as "ban" or "remove", a hyphen, then the target's own id.
 */
#include "Presentation/Moderation/ModerationRequest.h"

namespace Presentation {

QString rawName(ModerationRequest::Kind kind)
{
    return kind == ModerationRequest::Kind::ban ? QStringLiteral("ban") : QStringLiteral("remove");
}

QString ModerationRequest::id() const
{
    return rawName(kind) + u'-' + target.id();
}

} // namespace Presentation

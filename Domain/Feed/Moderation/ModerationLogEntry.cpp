/*
 * Converts log actions to and from their raw texts; parsing reuses rawValue, so both directions
 * stay in step.
 */
#include "Domain/Feed/Moderation/ModerationLogEntry.h"

namespace Domain {

QString rawValue(ModerationLogEntry::Action action)
{
    switch (action) {
    case ModerationLogEntry::Action::keep: return QStringLiteral("keep");
    case ModerationLogEntry::Action::remove: return QStringLiteral("remove");
    case ModerationLogEntry::Action::ban: return QStringLiteral("ban");
    }
    return {};
}

std::optional<ModerationLogEntry::Action> moderationAction(QStringView rawValue)
{
    using A = ModerationLogEntry::Action;
    // Tries the three actions in turn: "ban" gives ban, while "Ban" or "banned" gives none.
    for (A action : {A::keep, A::remove, A::ban}) {
        if (Domain::rawValue(action) == rawValue)
            return action;
    }
    return std::nullopt;
}

} // namespace Domain

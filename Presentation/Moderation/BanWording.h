#pragma once

#include "Domain/Feed/Moderation/ModerationDecision.h"
#include "Support/Date.h"

#include <QString>
#include <optional>

namespace Presentation {

// The words of the ban ladder as moderators read them: 1 hour, 12 hours, 1 day, then a year.
namespace BanWording {

// How long the ban that carries `strike` lasts.
QString length(qint64 strike);
// The footer of a ban sheet for a target with this record.
QString preview(std::optional<qint64> strike, std::optional<Support::Date> bannedUntil, Support::Date now);
// The toast after a ban.
QString done(const Domain::ModerationOutcome& outcome);

} // namespace BanWording

} // namespace Presentation

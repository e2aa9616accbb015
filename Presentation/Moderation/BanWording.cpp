#include "Presentation/Moderation/BanWording.h"

#include "Support/Localization.h"

#include <limits>

namespace Presentation::BanWording {

using Support::Localization::text;

QString length(qint64 strike)
{
    if (strike <= 1)
        return text("1 hour");
    if (strike == 2)
        return text("12 hours");
    if (strike == 3)
        return text("1 day");
    return text("1 year");
}

QString preview(std::optional<qint64> strike, std::optional<Support::Date> bannedUntil, Support::Date now)
{
    // The record is looked at before the running ban: without it nothing else can be said.
    if (!strike)
        return text("Each ban is a strike: 1 hour, then 12 hours, 1 day, then a year. "
                    "A ban while one is running adds no strike.");
    if (bannedUntil && *bannedUntil > now)
        return text("They're already banned. Banning again keeps that ban running: no new strike, and no new message.");
    // A record at the top of the range stays there rather than wrapping.
    const qint64 next = *strike == std::numeric_limits<qint64>::max() ? *strike : *strike + 1;
    return text("This is strike %1: banned for %2.", QString::number(next), length(next));
}

QString done(const Domain::ModerationOutcome& outcome)
{
    if (!outcome.strike)
        return text("🚫 Banned");
    return text("🚫 Banned for %1 (strike %2)", length(*outcome.strike), QString::number(*outcome.strike));
}

} // namespace Presentation::BanWording

#pragma once

#include "Support/Date.h"

#include <QString>
#include <optional>

namespace Presentation {

// How a profile's ban is presented: not at all, banned without an end, the end date, or the short time left.
struct BanCountdown {
    enum class Kind {
        // Ends within 30 days; `remaining` is the time left as short text.
        backIn,
        // Ends later; `until` is the end date.
        until,
        // Not banned, or the ban is over.
        none,
        // Banned without an end date.
        banned,
    };

    Kind kind = Kind::none;
    QString remaining;
    std::optional<Support::Date> endsAt;

    static constexpr double shortBanSeconds = 30 * 86400.0;

    static BanCountdown of(bool isBanned, std::optional<Support::Date> until, Support::Date now);

    bool operator==(const BanCountdown&) const = default;
};

// At most two abbreviated units of a remaining time, in the app's locale: days and hours from a day up,
// hours and minutes from an hour up, else minutes and seconds. The smaller unit is truncated; zero units are
// left out unless nothing else remains.
QString shortRemainingTime(double seconds);

} // namespace Presentation

#pragma once

#include "Support/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace Presentation {

// When an account joined, for its profile: the date, and how long ago in years, months and days.
struct ProfileJoined {
    // The short localized date of the creation day.
    QString date;
    // The years, months and days since then, written out; empty when less than a day.
    QString age;

    // None without a creation date, for one not after the start of 1970, or for one later than `now`.
    // Dates are read in `timeZone` and written for `locale` (the app's locale when none).
    static std::optional<ProfileJoined> of(std::optional<Support::Date> createdAt, Support::Date now,
                                           const QTimeZone& timeZone, std::optional<QLocale> locale = std::nullopt);

    bool operator==(const ProfileJoined&) const = default;
};

} // namespace Presentation

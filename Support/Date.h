#pragma once

#include <QDateTime>
#include <compare>

namespace Support {

// A moment as seconds since 2001-01-01 00:00:00 UTC, the phone platform's reference date, so stored JSON
// round-trips bit for bit. Convert to QDateTime or Unix time only at the edges.
struct Date {
    double secondsSinceReferenceDate = 0;

    static constexpr double referenceDateUnixSeconds = 978307200.0;

    static Date fromUnixSeconds(double seconds) { return Date{seconds - referenceDateUnixSeconds}; }
    static Date fromQDateTime(const QDateTime& dateTime);

    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateUnixSeconds; }
    // Millisecond precision, as QDateTime keeps it.
    QDateTime toQDateTime() const;

    Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
    double secondsSince(const Date& other) const { return secondsSinceReferenceDate - other.secondsSinceReferenceDate; }

    bool operator==(const Date&) const = default;
    auto operator<=>(const Date&) const = default;
};

} // namespace Support

/*
 * Tests ProfileJoined::of, which turns an account's creation date into a display date and an age
 * relative to now, for a given time zone and locale. A fixed UTC zone and US English locale make
 * the text deterministic, and every test date is set at noon UTC.
 */
#include "Presentation/Accounts/ProfileJoined.h"

#include <gtest/gtest.h>

using Presentation::ProfileJoined;
using Support::Date;

namespace {

const QTimeZone joinedUtc = QTimeZone::utc();
const QLocale joinedEnglish(QLocale::English, QLocale::UnitedStates);

Date joinedAt(int year, int month, int day)
{
    // Noon keeps each date away from midnight in the chosen zone.
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(12, 0), joinedUtc));
}

} // namespace

TEST(ProfileJoined, NoTextForMissingEarlyOrFutureDates)
{
    // No result in any of these cases: no date, the epoch itself, a time before it, one second
    // after now, infinity and NaN.
    const Date now = joinedAt(2024, 3, 15);
    EXPECT_FALSE(ProfileJoined::of(std::nullopt, now, joinedUtc, joinedEnglish));
    EXPECT_FALSE(ProfileJoined::of(Date::fromUnixSeconds(0), now, joinedUtc, joinedEnglish));
    EXPECT_FALSE(ProfileJoined::of(Date::fromUnixSeconds(-86400), now, joinedUtc, joinedEnglish));
    EXPECT_FALSE(ProfileJoined::of(now.addingSeconds(1), now, joinedUtc, joinedEnglish));
    EXPECT_FALSE(ProfileJoined::of(Date{std::numeric_limits<double>::infinity()}, now, joinedUtc, joinedEnglish));
    EXPECT_FALSE(ProfileJoined::of(Date{std::numeric_limits<double>::quiet_NaN()}, now, joinedUtc, joinedEnglish));
}

TEST(ProfileJoined, DateAndAgeInYearsMonthsAndDays)
{
    const Date now = joinedAt(2024, 3, 15);
    // Joining at the very instant of now gives a date but an empty age.
    const auto today = ProfileJoined::of(now, now, joinedUtc, joinedEnglish);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->date, QStringLiteral("Mar 15, 2024"));
    EXPECT_EQ(today->age, QString());

    // Traced: from 2023-01-10 to 2024-03-15 is 1 year to 2024-01-10, 2 more months to 2024-03-10,
    // then 5 days.
    const struct {
        Date created;
        const char* age;
    } cases[] = {
        {joinedAt(2024, 3, 14), "1 day"},
        {joinedAt(2023, 3, 15), "1 year"},
        // Zero units are left out, also in the middle.
        {joinedAt(2022, 3, 13), "2 years, 2 days"},
        {joinedAt(2023, 1, 10), "1 year, 2 months, 5 days"},
    };
    for (const auto& row : cases) {
        const auto joined = ProfileJoined::of(row.created, now, joinedUtc, joinedEnglish);
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->age, QString::fromUtf8(row.age));
    }
}

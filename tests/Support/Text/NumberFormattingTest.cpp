/*
 * Checks that formattedInteger groups digits with each locale's separator, and keeps the minus
 * sign and the full qint64 range.
 */
#include "Support/Text/NumberFormatting.h"

#include <gtest/gtest.h>

using Support::Text::formattedInteger;

TEST(NumberFormatting, GroupsDigitsAsTheLocaleDoes)
{
    EXPECT_EQ(formattedInteger(1234567, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,234,567"));
    EXPECT_EQ(formattedInteger(1234567, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234.567"));
    // A number below a thousand gets no separator, only its sign.
    EXPECT_EQ(formattedInteger(-75, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("-75"));
    // The whole 64-bit range, never cut to 32 bits.
    EXPECT_EQ(formattedInteger(std::numeric_limits<qint64>::max(), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("9,223,372,036,854,775,807"));
}

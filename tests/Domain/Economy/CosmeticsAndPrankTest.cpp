#include "Domain/Economy/Cosmetics.h"
#include "Domain/Economy/Prank.h"

#include <gtest/gtest.h>

using namespace Domain;

TEST(Cosmetics, FlairShowsUntilItsEnd)
{
    const Support::Date now{500};
    const struct {
        std::optional<QString> flair;
        std::optional<Support::Date> until;
        std::optional<QString> expected;
    } cases[] = {
        {QString("🔥"), Support::Date{500}, std::nullopt},
        {QString("🔥"), Support::Date{501}, QString("🔥")},
        {QString(""), Support::Date{900}, std::nullopt},
        {QString("🔥"), std::nullopt, std::nullopt},
        {std::nullopt, Support::Date{900}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ((Cosmetics{std::nullopt, std::nullopt, c.flair, c.until}.flairAt(now)), c.expected);
}

TEST(Cosmetics, Emptiness)
{
    EXPECT_TRUE((Cosmetics{std::nullopt, std::nullopt, std::nullopt, Support::Date{1}}).isEmpty());
    EXPECT_FALSE((Cosmetics{QString(""), std::nullopt, std::nullopt, std::nullopt}).isEmpty());
}

TEST(Prank, LiveStrictlyBeforeItsEnd)
{
    const Prank prank{"jail", Support::Date{3600}, QString("bob")};
    EXPECT_FALSE(prank.isLive(Support::Date{3600}));
    EXPECT_TRUE(prank.isLive(Support::Date{3599}));
}

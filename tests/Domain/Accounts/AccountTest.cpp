/*
 * Checks Account's role and prank rules. Administrator status follows the exact id string, so "1"
 * qualifies and "01" does not. A true god flag makes account "2" both god and administrator. A
 * prank is live only before its date: at 1000 it is gone, and at 999 it is returned.
 */
#include "Domain/Accounts/Account.h"

#include <gtest/gtest.h>

using namespace Domain;

TEST(Account, AdministratorAndGod)
{
    const struct {
        const char* id;
        std::optional<bool> god;
        bool isAdmin, isGod;
    } cases[] = {
        {"1", std::nullopt, true, false},
        {"1", false, true, false},
        {"2", true, true, true},
        {"2", false, false, false},
        {"2", std::nullopt, false, false},
        {"01", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const Account account{.id = c.id, .god = c.god};
        EXPECT_EQ(account.isAdmin(), c.isAdmin) << c.id;
        EXPECT_EQ(account.isGod(), c.isGod) << c.id;
    }
    // Equality tells an unset god flag from an explicit false, even though both grant the same
    // rights.
    EXPECT_NE((Account{.id = "2", .god = false}), (Account{.id = "2"}));
}

TEST(Account, LivePrank)
{
    const Support::Date noon{1000};
    Account account{.id = "5"};
    EXPECT_EQ(account.livePrank(noon), std::nullopt);
    account.prank = Prank{"jail", Support::Date{1000}, std::nullopt};
    EXPECT_EQ(account.livePrank(noon), std::nullopt);
    EXPECT_EQ(account.livePrank(Support::Date{999}), account.prank);
}

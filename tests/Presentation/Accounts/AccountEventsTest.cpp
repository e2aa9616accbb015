/*
 * Checks how AccountEvents announces account changes: accountChanged fires only when the announced
 * account differs from the one held, while versionChanged and the version counter advance on every
 * call to changed. The held account is kept without its access token, and its id reaches views as
 * a QVariant.
 */
#include "Presentation/Accounts/AccountEvents.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Presentation::AccountEvents;

TEST(AccountEvents, AnnouncingTheSameAccountTwiceNotifiesTheAccountOnceAndTheVersionTwice)
{
    AccountEvents events;
    QSignalSpy accountSpy(&events, &AccountEvents::accountChanged);
    QSignalSpy versionSpy(&events, &AccountEvents::versionChanged);

    events.changed(AccountFakes::account("7", "alice"));
    events.changed(AccountFakes::account("7", "alice"));

    EXPECT_EQ(accountSpy.count(), 1);
    EXPECT_EQ(versionSpy.count(), 2);
    EXPECT_EQ(events.version(), 2);
    EXPECT_EQ(events.accountIdForView(), QVariant(QStringLiteral("7")));

    events.changed(AccountFakes::account("8", "bob"));
    EXPECT_EQ(accountSpy.count(), 2);
    EXPECT_EQ(events.version(), 3);
}

TEST(AccountEvents, KeepsTheAnnouncedAccountWithoutItsAccessToken)
{
    AccountEvents events;
    events.changed(AccountFakes::account("7", "alice"));
    ASSERT_TRUE(events.account());
    EXPECT_FALSE(events.account()->accessToken);
}

/*
 * Tests BanCountdown::of, which turns a ban flag, an optional end date and the present time into
 * one of four kinds. These are none, banned with no usable end, backIn with a two-unit remaining
 * text, and until with the end date. The fixture pins the default locale to US English for each
 * test and restores the previous one in TearDown, since the remaining text follows the app locale.
 * A test clock supplies the present.
 */
#include "Presentation/Accounts/BanCountdown.h"
#include "Support/Kit/TestClock.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Presentation::BanCountdown;
using Kind = Presentation::BanCountdown::Kind;

namespace {

class BanCountdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    // The countdown for a ban ending `seconds` after the clock's present.
    BanCountdown endingIn(double seconds) const
    {
        return BanCountdown::of(true, clock.now().addingSeconds(seconds), clock.now());
    }

    TestKit::TestClock clock;

private:
    QLocale m_previousLocale;
};

} // namespace

TEST_F(BanCountdownTest, CasesAtTheBoundaries)
{
    const Support::Date future = clock.now().addingSeconds(3600);
    EXPECT_EQ(BanCountdown::of(false, future, clock.now()).kind, Kind::none);
    EXPECT_EQ(BanCountdown::of(false, std::nullopt, clock.now()).kind, Kind::none);
    EXPECT_EQ(BanCountdown::of(true, std::nullopt, clock.now()), (BanCountdown{Kind::banned, {}, std::nullopt}));
    // An end at or before the present counts as no ban; 2592000 seconds (thirty days) is the last
    // value that still counts down, and one second more switches to until, which carries the end
    // date instead of a text.
    EXPECT_EQ(endingIn(0).kind, Kind::none);
    EXPECT_EQ(endingIn(-5).kind, Kind::none);
    EXPECT_EQ(endingIn(2592000).kind, Kind::backIn);
    const BanCountdown later = endingIn(2592001);
    EXPECT_EQ(later.kind, Kind::until);
    EXPECT_EQ(later.endsAt, clock.now().addingSeconds(2592001));
}

TEST_F(BanCountdownTest, ABanWithoutARealEndIsBannedAndNeverFormatted)
{
    // An infinite or NaN end is not a real date, so the countdown stays banned.
    const double endless = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BanCountdown::of(true, Support::Date{endless}, clock.now()).kind, Kind::banned);
    EXPECT_EQ(BanCountdown::of(true, Support::Date{std::nan("")}, clock.now()).kind, Kind::banned);
}

TEST_F(BanCountdownTest, RemainingTimeUsesTwoUnitsChosenByItsSize)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {2592000, "30 days"},
        {86400 + 3 * 3600 + 59, "1 day, 3 hr"},
        {86400, "1 day"},
        {86399, "23 hr, 59 min"},
        {3600, "1 hr"},
        {3599, "59 min, 59 sec"},
        {59.9, "59 sec"},
        {0.5, "0 sec"},
    };
    // Only the two largest units are shown and a zero lower unit is dropped: 86400 + 3*3600 + 59 =
    // 97259 seconds gives "1 day, 3 hr" with the 59 seconds cut, and 86400 gives just "1 day";
    // fractions are cut too, so 59.9 is 59 sec and 0.5 is still backIn at 0 sec.
    for (const auto& row : cases) {
        const BanCountdown countdown = endingIn(row.seconds);
        EXPECT_EQ(countdown.kind, Kind::backIn) << row.seconds;
        EXPECT_EQ(countdown.remaining.toStdString(), std::string(row.text)) << row.seconds;
    }
}

TEST_F(BanCountdownTest, TheCountdownFollowsTheInjectedClock)
{
    const Support::Date end = clock.now().addingSeconds(2 * 3600);
    EXPECT_EQ(BanCountdown::of(true, end, clock.now()).remaining, QStringLiteral("2 hr"));
    // Ninety minutes into a two-hour ban leave 30 min; thirty more put the end at the present, so
    // the kind becomes none.
    clock.advance(std::chrono::minutes(90));
    EXPECT_EQ(BanCountdown::of(true, end, clock.now()).remaining, QStringLiteral("30 min"));
    clock.advance(std::chrono::minutes(30));
    EXPECT_EQ(BanCountdown::of(true, end, clock.now()).kind, Kind::none);
}

TEST_F(BanCountdownTest, TheTextFollowsTheAppLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(endingIn(2 * 86400 + 5 * 3600).remaining, QStringLiteral("2 Tg., 5 Std."));
}

TEST_F(BanCountdownTest, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(endingIn(60), endingIn(60));
    EXPECT_NE(endingIn(60), endingIn(120));
    // 3000000 seconds is past thirty days, so these are until values that differ only in their end
    // date.
    EXPECT_EQ(endingIn(3000000), endingIn(3000000));
    EXPECT_NE(endingIn(3000000), endingIn(3000001));
}

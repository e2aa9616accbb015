/*
 * Checks the ban wording helpers and the identity of moderation requests with table-driven gtest
 * cases. length maps a strike count to a ban length. preview picks its text from the strike record
 * and any running ban at a given moment. done words the server's answer. The last test separates
 * ModerationRequest::id, which joins kind and target, from equality and hashing, which also see
 * the strike.
 */
#include "Presentation/Moderation/BanWording.h"
#include "Presentation/Moderation/ModerationRequest.h"

#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <gtest/gtest.h>
#include <limits>

using Presentation::ModerationRequest;
using Support::Date;
namespace BanWording = Presentation::BanWording;

TEST(BanWording, LengthOfEachStrike)
{
    // Strike counts at or below 1 give 1 hour, 2 gives 12 hours and 3 gives 1 day. Anything from 4
    // up, including the qint64 maximum, gives 1 year.
    const std::pair<qint64, const char*> cases[] = {
        {-3, "1 hour"}, {0, "1 hour"}, {1, "1 hour"}, {2, "12 hours"}, {3, "1 day"},
        {4, "1 year"},  {5, "1 year"}, {1000, "1 year"}, {std::numeric_limits<qint64>::max(), "1 year"},
    };
    for (const auto& [strike, expected] : cases)
        EXPECT_EQ(BanWording::length(strike), QString::fromUtf8(expected)) << strike;
}

TEST(BanWording, PreviewLooksAtTheRecordThenTheRunningBan)
{
    const Date now{1000};
    const QString ladder = QStringLiteral("Each ban is a strike: 1 hour, then 12 hours, 1 day, then a year. "
                                          "A ban while one is running adds no strike.");
    const QString running = QStringLiteral(
        "They're already banned. Banning again keeps that ban running: no new strike, and no new message.");
    struct Case {
        std::optional<qint64> strike;
        std::optional<Date> bannedUntil;
        QString expected;
    };
    // With no strike record the ladder text shows whatever the date. With a record, a ban ending
    // after now (5000 > 1000) gives the running text. A ban ending at now or earlier counts as
    // over and words the next strike: record 2 becomes strike 3, and length(3) is 1 day. At the
    // qint64 maximum the shown strike stays at that maximum instead of overflowing.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ladder},
        {std::nullopt, Date{5000}, ladder},
        {2, Date{5000}, running},
        {2, now, QStringLiteral("This is strike 3: banned for 1 day.")},
        {2, Date{10}, QStringLiteral("This is strike 3: banned for 1 day.")},
        {0, std::nullopt, QStringLiteral("This is strike 1: banned for 1 hour.")},
        {3, std::nullopt, QStringLiteral("This is strike 4: banned for 1 year.")},
        {std::numeric_limits<qint64>::max(), std::nullopt,
         QStringLiteral("This is strike %1: banned for 1 year.").arg(std::numeric_limits<qint64>::max())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BanWording::preview(c.strike, c.bannedUntil, now), c.expected) << c.expected.toStdString();
}

TEST(BanWording, DoneNamesTheStrikeTheServerGave)
{
    // Without a strike the text is the plain one, even when an end date is given.
    EXPECT_EQ(BanWording::done({std::nullopt, Date{99}}), QStringLiteral("🚫 Banned"));
    EXPECT_EQ(BanWording::done({1, std::nullopt}), QStringLiteral("🚫 Banned for 1 hour (strike 1)"));
    EXPECT_EQ(BanWording::done({2, std::nullopt}), QStringLiteral("🚫 Banned for 12 hours (strike 2)"));
    EXPECT_EQ(BanWording::done({7, std::nullopt}), QStringLiteral("🚫 Banned for 1 year (strike 7)"));
}

TEST(ModerationRequest, IdIsKindAndTargetWhileEqualityComparesEverything)
{
    const auto target = Domain::ModerationTarget::account(StaffFakes::person(QStringLiteral("42")));
    // The two requests differ only in the strike, 1 versus 2, so they share an id but are not
    // equal.
    const ModerationRequest first{target, ModerationRequest::Kind::ban, 1, std::nullopt};
    const ModerationRequest second{target, ModerationRequest::Kind::ban, 2, std::nullopt};
    EXPECT_EQ(first.id(), QStringLiteral("ban-42"));
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    // A copy must hash the same as its source.
    EXPECT_EQ(qHash(first), qHash(ModerationRequest(first)));
    const ModerationRequest removal{Domain::ModerationTarget::meme(StaffFakes::meme(QStringLiteral("m7"))),
                                    ModerationRequest::Kind::remove, std::nullopt, std::nullopt};
    EXPECT_EQ(removal.id(), QStringLiteral("remove-m7"));
}

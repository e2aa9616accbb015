/*
 * Checks the economy's cosmetics and pranks: when a flair shows, when cosmetics count as empty,
 * how both are read from and written to JSON, when a prank is live, the built-in prank offers, and
 * how a prank's start and its meme-jail effect come from the first offer of its kind. Each test
 * builds values directly and compares results case by case, so the tables pin down the boundaries:
 * end times are exclusive and kind names are compared exactly, case included.
 */
#include "Domain/Economy/Cosmetics.h"
#include "Domain/Economy/Prank.h"
#include "Support/Json/JsonError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Malformed or non-object text makes fromJson return a null document whose object() is empty, so
// every literal passed here must be a valid JSON object for the test to mean what it says.
QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// 18:00 of some day, in seconds since the reference date.
constexpr double sixPm = 18 * 3600.0 + 86400.0 * 9000;

} // namespace

// A flair shows only when the flair text is set and non-empty, an end is set, and now is strictly
// before that end: at now 500, an end of 500 already hides it while 501 shows it.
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
    // A flair end time on its own leaves the cosmetics empty, but a first field that is set, even
    // to an empty string, counts as content.
    EXPECT_TRUE((Cosmetics{std::nullopt, std::nullopt, std::nullopt, Support::Date{1}}).isEmpty());
    EXPECT_FALSE((Cosmetics{QString(""), std::nullopt, std::nullopt, std::nullopt}).isEmpty());
}

TEST(Cosmetics, StoredForm)
{
    // Absent keys give default cosmetics, an explicit null counts as absent, and unknown keys such
    // as "other" are ignored.
    EXPECT_EQ(Cosmetics::fromJson(jsonObject("{}")), Cosmetics{});
    EXPECT_EQ(Cosmetics::fromJson(jsonObject(R"({"nameColor": null, "flair": "x", "other": 1})")),
              (Cosmetics{std::nullopt, std::nullopt, QString("x"), std::nullopt}));
    // A value of the wrong JSON type throws instead of being dropped: a number where a string is
    // read, or a non-numeric end time.
    EXPECT_THROW(Cosmetics::fromJson(jsonObject(R"({"frame": 3})")), Support::Json::JsonError);
    EXPECT_THROW(Cosmetics::fromJson(jsonObject(R"({"flairUntil": "tomorrow"})")), Support::Json::JsonError);
}

// The end instant is already outside the prank, the same exclusive rule the flair uses.
TEST(Prank, LiveStrictlyBeforeItsEnd)
{
    const Prank prank{"jail", Support::Date{3600}, QString("bob")};
    EXPECT_FALSE(prank.isLive(Support::Date{3600}));
    EXPECT_TRUE(prank.isLive(Support::Date{3599}));
}

TEST(Prank, StoredForm)
{
    // Key order does not matter and the end may be fractional; an absent byName reads as none and
    // is left out again on writing rather than written as null.
    const Prank unnamed = Prank::fromJson(jsonObject(R"({"until": 12.5, "kind": "tomato"})"));
    EXPECT_EQ(unnamed, (Prank{"tomato", Support::Date{12.5}, std::nullopt}));
    EXPECT_FALSE(unnamed.toJson().contains("byName"));
    EXPECT_EQ(Prank::fromJson(jsonObject(R"({"kind": "jail", "until": 1, "byName": null})")).byName, std::nullopt);
    // A missing or null end, a missing kind, and a non-string kind or byName each throw; only a
    // null byName is tolerated.
    for (const char* bad : {R"({"kind": "jail"})", R"({"kind": "jail", "until": null})", R"({"until": 1})",
                            R"({"kind": 1, "until": 1})", R"({"kind": "jail", "until": 1, "byName": 2})"})
        EXPECT_THROW(Prank::fromJson(jsonObject(bad)), Support::Json::JsonError) << bad;
}

TEST(Prank, DefaultOffers)
{
    const QList<Prank::Offer>& offers = Prank::defaultOffers();
    // Each offer lists a kind, a title, a number, the length in seconds that start() subtracts
    // from a prank's end, and an optional last number that only glitter lacks.
    const Prank::Offer expected[] = {
        {"jail", "Meme jail", 50, 21600, 30},  {"tomato", "Tomato splat", 30, 86400, 20},
        {"clown", "Clown nose", 40, 86400, 20}, {"ghost", "Ghost", 60, 21600, 30},
        {"glitter", "Glitter bomb", 25, 21600, std::nullopt},
    };
    // Stops here on a wrong count so the loop below never indexes past either list.
    ASSERT_EQ(offers.size(), 5);
    for (qsizetype i = 0; i < offers.size(); ++i)
        EXPECT_EQ(offers[i], expected[i]) << i;
}

// start() is the prank's end minus the length of the first offer whose kind matches exactly: 10000
// - 100 = 9900, with the second ghost offer ignored; no matching kind, or a kind differing only in
// case, gives none.
TEST(Prank, StartFromTheFirstOfferOfItsKind)
{
    const Prank prank{"ghost", Support::Date{10000}, std::nullopt};
    EXPECT_EQ(prank.start({{"tomato", "t", 1, 50, 1}}), std::nullopt);
    EXPECT_EQ(prank.start({{"ghost", "a", 1, 100, 1}, {"ghost", "b", 1, 5000, 1}}), Support::Date{9900});
    EXPECT_EQ((Prank{"Ghost", Support::Date{10000}, std::nullopt}.start(Prank::defaultOffers())), std::nullopt);
}

// jails() holds only when the kind is exactly jail, a jail offer exists, now is before the end,
// and the posting time is at or after the prank's start; a posting time later than now still
// counts.
TEST(Prank, MemeJail)
{
    // The default jail offer lasts 21600 s, so a jail ending at 6 pm starts at noon, and 5 pm lies
    // an hour inside it.
    const Support::Date noon{sixPm - 6 * 3600};
    const Support::Date fivePm{sixPm - 3600};
    const Prank jail{"jail", Support::Date{sixPm}, std::nullopt};
    const struct {
        const char* name;
        Prank prank;
        std::optional<Support::Date> postedAt;
        QList<Prank::Offer> offers;
        Support::Date now;
        bool jailed;
    } cases[] = {
        {"posted at the start", jail, noon, Prank::defaultOffers(), fivePm, true},
        {"posted a second before", jail, noon.addingSeconds(-1), Prank::defaultOffers(), fivePm, false},
        {"no posting time", jail, std::nullopt, Prank::defaultOffers(), fivePm, false},
        {"posted after now", jail, Support::Date{sixPm - 60}, Prank::defaultOffers(), fivePm, true},
        {"at the end", jail, noon, Prank::defaultOffers(), Support::Date{sixPm}, false},
        {"tomato", Prank{"tomato", Support::Date{sixPm}, std::nullopt}, noon, Prank::defaultOffers(), fivePm, false},
        {"capital J", Prank{"Jail", Support::Date{sixPm}, std::nullopt}, noon, Prank::defaultOffers(), fivePm, false},
        {"no jail offer", jail, noon, {{"tomato", "t", 30, 86400, 20}}, fivePm, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.prank.jails(c.postedAt, c.offers, c.now), c.jailed) << c.name;
}

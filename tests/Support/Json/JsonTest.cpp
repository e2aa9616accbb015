/*
 * Tests the JSON reading and writing helpers. It checks which JsonError kind each kind of bad
 * member raises, and how single-key objects decode as enum cases. It also checks that dates
 * survive a text round trip bit for bit, and that non-finite numbers are refused. Uuid text form
 * and English localization with arguments are covered too.
 */
#include "Support/Ids.h"
#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"
#include "Support/Localization.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace Support;
using namespace Support::Json;

namespace {
QJsonObject parse(const char* text)
{
    return parseObject(QByteArray(text));
}

// Runs read and returns the kind of the JsonError it throws. If nothing throws, ADD_FAILURE marks
// the test failed.
Json::JsonError::Kind failureKind(const std::function<void()>& read)
{
    try {
        read();
    } catch (const JsonError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return JsonError::Kind::invalidValue;
}
} // namespace

TEST(JsonReading, RequiredAndOptionalMembers)
{
    const QJsonObject o = parse(R"({"n": 3, "f": 1.5, "s": "x", "z": null, "b": true, "big": 1e30})");
    EXPECT_EQ(required<qint64>(o, "n"), 3);
    EXPECT_EQ(required<double>(o, "f"), 1.5);
    EXPECT_EQ(optional<QString>(o, "z"), std::nullopt);
    EXPECT_EQ(optional<QString>(o, "missing"), std::nullopt);
    EXPECT_EQ(optional<bool>(o, "b"), true);

    // 1.5 is not a whole number and 1e30 is beyond qint64, so both count as corrupted data, not a
    // type mismatch.
    EXPECT_EQ(failureKind([&] { required<qint64>(o, "f"); }), JsonError::Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { required<qint64>(o, "big"); }), JsonError::Kind::dataCorrupted);
    // null is a missing value, an absent key is keyNotFound, and a number read as a string is a
    // type mismatch.
    EXPECT_EQ(failureKind([&] { required<QString>(o, "z"); }), JsonError::Kind::valueNotFound);
    EXPECT_EQ(failureKind([&] { required<QString>(o, "missing"); }), JsonError::Kind::keyNotFound);
    EXPECT_EQ(failureKind([&] { required<QString>(o, "n"); }), JsonError::Kind::typeMismatch);
    // optional still checks the type of a member that is present and not null.
    EXPECT_EQ(failureKind([&] { optional<bool>(o, "s"); }), JsonError::Kind::typeMismatch);
    try {
        required<bool>(o, "s");
    } catch (const JsonError& e) {
        EXPECT_EQ(e.key(), QStringLiteral("s"));
        // The message quotes the failing key.
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"s\"")));
    }
}

TEST(JsonReading, EnumCasesNeedExactlyOneKey)
{
    // An enum case is an object with exactly one key, the case name. Its inner object holds the
    // associated values, such as "_0".
    const EnumCase c = enumCase(parse(R"({"x": {"top": {"_0": 2, "label": "a"}}})").value("x"));
    EXPECT_EQ(c.name, QStringLiteral("top"));
    EXPECT_EQ(c.values.value("_0").toInt(), 2);
    EXPECT_EQ(enumCase(parse(R"({"x": {"none": {}}})").value("x")).name, QStringLiteral("none"));

    // Both zero keys and two keys are refused with the same message.
    for (const char* bad : {R"({"x": {}})", R"({"x": {"a": {}, "b": {}}})"}) {
        try {
            enumCase(parse(bad).value("x"), QStringLiteral("x"));
            ADD_FAILURE() << bad;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
        }
    }
    // enumCase also takes a QJsonObject directly.
    EXPECT_EQ(enumCase(QJsonObject{{QStringLiteral("top"), QJsonObject{}}}, "x").name, QStringLiteral("top"));
}

TEST(JsonValues, DatesRoundTripBitExactAndNonFiniteNumbersAreRefused)
{
    // The samples include a fraction, a tiny negative, 1/3 and a large count. memcmp compares raw
    // bits, so the text encoding must not round any of them.
    for (double seconds : {0.0, 718374823.123456789, -1.0e-9, 1.0 / 3.0, 7.0e12}) {
        QJsonObject o;
        o.insert("d", date(Date{seconds}));
        const Date back = required<Date>(parseObject(encode(o)), "d");
        EXPECT_EQ(std::memcmp(&back.secondsSinceReferenceDate, &seconds, sizeof seconds), 0) << seconds;
    }
    EXPECT_THROW(number(std::nan("")), JsonError);
    EXPECT_THROW(number(INFINITY), JsonError);
    // The reference instant lies 978307200 Unix seconds after the Unix epoch, and Date{86400} is
    // one day after it.
    EXPECT_EQ(Date::fromUnixSeconds(978307200.0), Date{0});
    EXPECT_EQ(Date{86400}.toQDateTime().toString(Qt::ISODate), QStringLiteral("2001-01-02T00:00:00Z"));
}

TEST(JsonValues, UuidsAndUrls)
{
    const QUuid id = QUuid::createUuid();
    // The text form is upper case without braces, and parsing also accepts lower case.
    EXPECT_EQ(Ids::text(id), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(Ids::parse(Ids::text(id).toLower()), id);
    // Refused: empty text, braces, no hyphens, a non-hex digit, and a trailing space.
    for (const char* bad : {"", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", "E621E1F8C36C495A93FC0C247A3E6E5F",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F "})
        EXPECT_EQ(Ids::parse(QString::fromLatin1(bad)), std::nullopt) << bad;
    const QJsonObject o = parse(R"({"u": "https://a.example/x?y=1", "rel": "x/y"})");
    EXPECT_EQ(required<QUrl>(o, "u"), QUrl("https://a.example/x?y=1"));
    // A relative reference is not accepted as a URL.
    EXPECT_EQ(failureKind([&] { required<QUrl>(o, "rel"); }), JsonError::Kind::dataCorrupted);
}

TEST(Localization, EnglishKeyWithArguments)
{
    EXPECT_EQ(Localization::text("Hello"), QStringLiteral("Hello"));
    EXPECT_EQ(Localization::text("%1 of %2", QStringLiteral("3"), QStringLiteral("5")), QStringLiteral("3 of 5"));
}

/*
 * Pins down the lenient decoders: Flexible wrappers that turn loosely typed JSON scalars into a
 * bool, integer, double or text with a zero or empty fallback, required and optional fields, Lossy
 * lists, the status-and-data envelope, and parsing of server dates. Inputs are JSON texts parsed
 * by Wire::parseAnswer, and Sample is a small record read with the Wire helpers so that the
 * envelope decoders have something to decode. Failures surface as APIError values, either of the
 * decoding kind or of the server kind, and are caught through apiErrorOf.
 */
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/ServerDate.h"
#include "DataLayer/Kit/ApiErrorOf.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace DataLayer;

namespace {

using TestKit::apiErrorOf;

// One JSON value from its text.
QJsonValue json(const char* text)
{
    // Parses the text with the same function that parses answers, so every case goes through the
    // real parsing path.
    return Wire::parseAnswer(QByteArray(text));
}

// n is required, while m and name are optional. name must be a real string, unlike the flexible
// integers.
struct Sample {
    FlexibleInt required;
    std::optional<FlexibleInt> optional;
    std::optional<QString> name;

    // A non-object or a missing n throws, as the lossy list and the required-key test below rely
    // on.
    static Sample fromJson(const QJsonValue& value)
    {
        const QJsonObject o = Wire::object(value, "Sample");
        return {Wire::required<FlexibleInt>(o, "n"), Wire::optional<FlexibleInt>(o, "m"), Wire::optional<QString>(o, "name")};
    }
};

} // namespace

TEST(Flexible, Booleans)
{
    // True for yes and true in any letter case, the string "1", any non-zero whole number and 1.0.
    // A fraction such as 0.5, a leading space, the string "2", null and containers all give false.
    const std::pair<const char*, bool> cases[] = {
        {R"("Yes")", true}, {R"("TRUE")", true}, {R"("1")", true}, {"1", true}, {"-3", true}, {"true", true},
        {"1.0", true}, {R"("no")", false}, {R"("0")", false}, {"0", false}, {"0.5", false}, {"null", false},
        {"{}", false}, {"[]", false}, {R"(" yes")", false}, {R"("2")", false}, {"false", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FlexibleBool::fromJson(json(text)).value, expected) << text;
}

TEST(Flexible, Integers)
{
    // Strings accept a sign, leading zeros, hex and exponents, and numbers truncate toward zero,
    // so -2.5 gives -2. Stray characters, a value outside qint64, non-finite text, a lone "+",
    // bools, null and containers all give 0.
    const std::pair<const char*, qint64> cases[] = {
        {R"("-0042")", -42}, {R"("+7")", 7}, {R"("+")", 0}, {R"("0x10")", 16}, {R"("")", 0}, {"true", 0},
        {"3.7", 3}, {"-2.5", -2}, {R"("1e3")", 1000}, {R"("12.9")", 12}, {R"(" 12")", 0}, {R"("12abc")", 0},
        {"null", 0}, {"[1]", 0}, {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()}, {R"("99999999999999999999")", 0},
        {"1e300", 0}, {R"("nan")", 0}, {R"("inf")", 0}, {R"("-inf")", 0}, {R"("1e999")", 0}, {"200.0", 200},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FlexibleInt::fromJson(json(text)).value, expected) << text;
}

TEST(Flexible, DoublesAndTexts)
{
    // Strings in C number syntax are read, hex floats included. A leading space, a decimal comma,
    // bools and null all give 0.
    const std::pair<const char*, double> doubles[] = {
        {"1.5", 1.5}, {R"("2.25")", 2.25}, {R"("-1e-3")", -0.001}, {R"("0x1p3")", 8}, {R"(" 1")", 0},
        {R"("1,5")", 0}, {R"("")", 0}, {"true", 0}, {"null", 0},
        // Texts that read as no finite number are unreadable values.
        {R"("inf")", 0}, {R"("-Infinity")", 0}, {R"("nan")", 0}, {"\"NAN(123)\"", 0}, {R"("1e999")", 0},
        {R"("-0x1p99999")", 0},
    };
    for (const auto& [text, expected] : doubles)
        EXPECT_EQ(FlexibleDouble::fromJson(json(text)).value, expected) << text;

    // Numbers become the text of their integer part, truncated toward zero, so -3.9 gives "-3". A
    // number outside the integer range, a bool, null or an object gives empty text.
    const std::pair<const char*, const char*> texts[] = {
        {"42", "42"}, {"-3.9", "-3"}, {"12.9", "12"}, {"false", ""}, {"null", ""}, {"{}", ""},
        {R"("abc")", "abc"}, {"1e300", ""}, {"17", "17"},
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(FlexibleString::fromJson(json(text)).value, QString(expected)) << text;
}

TEST(Flexible, RequiredNullGivesTheFallbackOptionalNullGivesNone)
{
    // With explicit nulls, the required field takes its fallback 0 and the optional fields become
    // none. A missing optional key is none as well.
    const Sample nulls = Sample::fromJson(json(R"({"n": null, "m": null, "name": null})"));
    EXPECT_EQ(nulls.required.value, 0);
    EXPECT_EQ(nulls.optional, std::nullopt);
    EXPECT_EQ(nulls.name, std::nullopt);
    EXPECT_EQ(Sample::fromJson(json(R"({"n": "5"})")).optional, std::nullopt);
    EXPECT_EQ(Sample::fromJson(json(R"({"n": "5", "m": "6"})")).optional, FlexibleInt{6});

    // Only a missing required key or a strict field of the wrong type throws.
    EXPECT_THROW(Sample::fromJson(json(R"({"m": 1})")), Wire::JsonError) << "a missing required key";
    EXPECT_THROW(Sample::fromJson(json(R"({"n": 1, "name": 3})")), Wire::JsonError) << "a text must be a string";
}

TEST(Flexible, LossyListsKeepTheGoodElementsInOrder)
{
    // Every element keeps its place. {"m": 2} lacks n and 7 is not an object, so both hold no
    // value, and kept drops them, leaving 2 of the 4.
    const auto list = Wire::read<QList<Lossy<Sample>>>(json(R"([{"n": 1}, {"m": 2}, 7, {"n": "3"}])"));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].value->required.value, 1);
    EXPECT_FALSE(list[1].value);
    EXPECT_FALSE(list[2].value);
    EXPECT_EQ(list[3].value->required.value, 3);
    EXPECT_EQ(kept(list).size(), 2);
}

TEST(Envelope, Decoders)
{
    // Decoding failures are compared by kind only, since their text is free. Server failures must
    // match exactly.
    struct Case {
        const char* answer;
        std::optional<qint64> data;        // what decodeEnvelope gives, when it succeeds
        std::optional<APIError> failure;   // else its failure
    };
    const auto decodingFailure = APIError::decoding("any");
    // A code given as a string or as 200.0 counts as success. A null code reads as 0 and fails as
    // a server error. A missing status or code is a decoding failure, and so is data that is not
    // an object, even under a 401.
    const Case cases[] = {
        {R"({"status": {"code": 200}, "data": {"n": 4}})", 4, std::nullopt},
        {R"({"status": {"code": "200", "result": "Success"}, "data": {"n": 4}})", 4, std::nullopt},
        {R"({"status": {"code": 200.0}, "data": {"n": 4}})", 4, std::nullopt},
        {R"({"status": {"code": null}, "data": {"n": 4}})", std::nullopt, APIError::server(0, std::nullopt)},
        {R"({"status": {"code": 401, "result": "Nope"}})", std::nullopt, APIError::server(401, QString("Nope"))},
        {R"({"status": {"result": "x"}, "data": {"n": 4}})", std::nullopt, decodingFailure},
        {R"({"data": {"n": 4}})", std::nullopt, decodingFailure},
        {R"({"status": {"code": 401, "result": "Nope"}, "data": 5})", std::nullopt, decodingFailure},
        {R"({"status": {"code": 200}, "data": {"m": 1}})", std::nullopt, decodingFailure},
        {"not json", std::nullopt, decodingFailure},
        {"", std::nullopt, decodingFailure},
        {"[]", std::nullopt, decodingFailure},
    };
    for (const Case& c : cases) {
        if (c.data) {
            EXPECT_EQ(decodeEnvelope<Sample>(c.answer).required.value, *c.data) << c.answer;
            continue;
        }
        const APIError error = apiErrorOf([&] { decodeEnvelope<Sample>(c.answer); });
        EXPECT_EQ(error.kind(), c.failure->kind()) << c.answer;
        if (c.failure->kind() == APIError::Kind::server)
            EXPECT_EQ(error, *c.failure) << c.answer;
        else
            EXPECT_FALSE(error.description().isEmpty());
    }

    // Missing or null data is a fixed decoding error for decodeEnvelope, but simply none for
    // decodeEnvelopeIfPresent, which still throws on an error status.
    for (const char* withoutData : {R"({"status": {"code": 200}})", R"({"status": {"code": 200}, "data": null})"}) {
        EXPECT_EQ(apiErrorOf([&] { decodeEnvelope<Sample>(withoutData); }),
                  APIError::decoding("No data in a successful envelope"));
        EXPECT_FALSE(decodeEnvelopeIfPresent<Sample>(withoutData).has_value());
    }
    EXPECT_EQ(decodeEnvelopeIfPresent<Sample>(R"({"status": {"code": 200}, "data": {"n": 2}})")->required.value, 2);
    EXPECT_EQ(apiErrorOf([&] { decodeEnvelopeIfPresent<Sample>(R"({"status": {"code": 500}})"); }),
              APIError::server(500, std::nullopt));

    // The description of a missing-key failure quotes the key's name.
    const APIError missingKey = apiErrorOf([&] { decodeEnvelope<Sample>(R"({"status": {"code": 200}, "data": {}})"); });
    EXPECT_TRUE(missingKey.description().contains("\"n\"")) << missingKey.description().toStdString();

    // checkStatus reads only the status, so data of any shape passes. A refusal's text is
    // reachable through serverReason, and an answer without a status object is a decoding error.
    checkStatus(R"({"status": {"code": "200"}, "data": "anything"})");
    EXPECT_EQ(apiErrorOf([] { checkStatus(R"({"status": {"code": 403, "result": "No account"}})"); }).serverReason(),
              QString("No account"));
    EXPECT_EQ(apiErrorOf([] { checkStatus(R"({"code": 200})"); }).kind(), APIError::Kind::decoding);
}

TEST(Envelope, BareAnswers)
{
    // decodeJSON reads a bare answer with no envelope: a lossy list drops bad items, an object
    // where a list is expected fails, and a status key is ignored.
    const auto list = decodeJSON<QList<Lossy<Sample>>>(R"([{"n": 1}, {"bad": 1}])");
    EXPECT_EQ(kept(list).size(), 1);
    EXPECT_EQ(apiErrorOf([] { decodeJSON<QList<Lossy<Sample>>>(R"({"n": 1})"); }).kind(), APIError::Kind::decoding);
    EXPECT_EQ(decodeJSON<Sample>(R"({"status": {"code": 500}, "n": 3})").required.value, 3) << "no status is read";
}

TEST(ServerDate, FixedFiveHoursBehindUTC)
{
    // Server times are taken as UTC minus five hours all year round: 09:05 becomes 14:05 UTC, and
    // 20:00 on 1 July rolls over to 01:00 UTC the next day.
    const QDateTime expected(QDate(2024, 3, 7), QTime(14, 5, 0), Qt::UTC);
    EXPECT_EQ(parseServerDate(u"2024-3-7 09:05:00"), Support::Date::fromQDateTime(expected));
    EXPECT_EQ(parseServerDate(u"2024-03-07 09:05:00"), Support::Date::fromQDateTime(expected));
    EXPECT_EQ(parseServerDate(u"2024-07-01 20:00:00"), Support::Date::fromQDateTime(QDateTime(QDate(2024, 7, 2), QTime(1, 0), Qt::UTC)))
        << "no daylight saving";
    // Single-digit months and days are accepted above. Rejected here are a T separator, a missing
    // time, empty text, month 13, 29 February in a non-leap year, hour 24, a trailing space and a
    // two-digit year.
    for (const char16_t* bad : {u"2024-03-07T09:05:00", u"2024-3-7", u"", u"2024-13-01 00:00:00", u"2023-02-29 00:00:00",
                                u"2024-03-07 24:00:00", u"2024-03-07 09:05:00 ", u"24-03-07 09:05:00"})
        EXPECT_EQ(parseServerDate(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
}

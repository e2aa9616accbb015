/*
 * Exercises the kit's building blocks: the global log level and handler, error descriptions, the
 * Locked box, JSONValue, and decoding of server reply envelopes. Log tests change process-wide
 * state, so each holds a CapturedLog that restores it when the test ends. Threaded tests run a
 * fixed or bounded number of rounds and count failures rather than rely on timing.
 */
#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "DaroduvKitCore/JSONValue.h"
#include "DaroduvKitCore/Locked.h"
#include "DaroduvKitCore/ServerReplies.h"
#include "KitTestSupport.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace DaroduvKitCore;
using KitTest::CapturedLog;

namespace {

// QJsonDocument parses only an object or array at the top level, so the text is wrapped in an
// array and its single element decoded.
JSONValue parsed(const QByteArray& json)
{
    return JSONValue::decode(QJsonDocument::fromJson("[" + json + "]").array().first());
}

} // namespace

TEST(KitLogTest, FiltersByTheMinimumLevelAndSendsTheRestToTheHandler)
{
    CapturedLog log(DaroduvLogLevel::warn);
    daroduvLog(DaroduvLogLevel::info, QStringLiteral("dropped"));
    daroduvLog(DaroduvLogLevel::warn, QStringLiteral("kept warn"));
    daroduvLog(DaroduvLogLevel::error, QStringLiteral("kept error"));
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0].message, "kept warn");
    EXPECT_EQ(log.lines()[1].level, DaroduvLogLevel::error);

    // off is above every level, so even errors are dropped.
    setMinimumLogLevel(DaroduvLogLevel::off);
    daroduvLog(DaroduvLogLevel::error, QStringLiteral("nothing passes off"));
    EXPECT_EQ(log.lines().size(), 2);

    EXPECT_EQ(logLevelFromRaw(3), DaroduvLogLevel::error);
    EXPECT_EQ(logLevelFromRaw(5), std::nullopt);
    EXPECT_LT(DaroduvLogLevel::debug, DaroduvLogLevel::off);
}

TEST(KitLogTest, HandlerAndLevelMayChangeWhileOtherThreadsLog)
{
    CapturedLog log(DaroduvLogLevel::debug);
    std::atomic<bool> stop = false;
    std::atomic<int> received = 0;
    std::thread logger([&] {
        while (!stop)
            daroduvLog(DaroduvLogLevel::error, QStringLiteral("x"));
    });
    // At least 2000 rounds, then on until the handler has run 100 times, with a ten-million-round
    // ceiling; both alternating levels let the logger's error lines through while the handler is
    // swapped under it.
    for (int i = 0; i < 2000 || (received < 100 && i < 10'000'000); ++i) {
        setDaroduvLogHandler([&received](DaroduvLogLevel, const QString&) { ++received; });
        setMinimumLogLevel(i % 2 ? DaroduvLogLevel::debug : DaroduvLogLevel::error);
    }
    stop = true;
    logger.join();
    EXPECT_GT(received.load(), 0);
}

TEST(KitErrorTest, DescriptionsFollowTheKitsWording)
{
    // Descriptions are plain concatenation: percent placeholders stay literal and an empty part
    // still leaves its separator.
    EXPECT_EQ(DaroduvError::server(500, QStringLiteral("http_500"), QString()).errorDescription(),
              "Server error 500 (http_500): ");
    EXPECT_EQ(DaroduvError::network(QString()).errorDescription(), "Network error: ");
    EXPECT_EQ(DaroduvError::network(QStringLiteral("%1 offline")).errorDescription(), "Network error: %1 offline");
    EXPECT_EQ(DaroduvError::server(409, QStringLiteral("%2"), QStringLiteral("%1")).errorDescription(),
              "Server error 409 (%2): %1");
    EXPECT_EQ(DaroduvError::notConfigured().errorDescription(),
              "Daroduv is not configured. Call Daroduv.configure(apiKey:) at launch.");
    EXPECT_EQ(DaroduvError::invalidResponse().errorDescription(), "Invalid server response");
    EXPECT_FALSE(DaroduvError::invalidResponse().isCancellation());
}

TEST(KitLockedTest, ReadersSeeTheOldOrTheNewValueNeverAMixture)
{
    const QString first(1000, QLatin1Char('a'));
    const QString second(2000, QLatin1Char('b'));
    Locked<QString> box(first);
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0;
    // A copy equal to neither string would mean a read saw a half-finished set.
    auto read = [&] {
        while (!stop) {
            const QString value = box.value();
            if (value != first && value != second)
                ++torn;
        }
    };
    std::thread a(read), b(read);
    for (int i = 0; i < 5000; ++i)
        box.set(i % 2 ? first : second);
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(KitJSONValueTest, KindsAccessorsAndEquality)
{
    const JSONValue one = parsed("1");
    const JSONValue yes = parsed("true");
    const JSONValue text = parsed("\"1\"");
    // Number, boolean and string stay distinct kinds, and an accessor of the wrong kind returns
    // nullopt.
    EXPECT_EQ(one.kind(), JSONValue::Kind::number);
    EXPECT_EQ(yes.kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(text.kind(), JSONValue::Kind::string);
    EXPECT_NE(one, yes);
    EXPECT_NE(one, text);
    EXPECT_NE(yes, text);
    EXPECT_EQ(one.boolValue(), std::nullopt);
    EXPECT_EQ(text.doubleValue(), std::nullopt);

    // Object key order is ignored and 1 equals 1.0, but array order counts; zero equals negative
    // zero, and canonically equivalent strings compare equal.
    EXPECT_EQ(parsed(R"({"a":[1,{"b":null}],"c":"x"})"), parsed(R"({"c":"x","a":[1.0,{"b":null}]})"));
    EXPECT_NE(parsed("[1,2]"), parsed("[2,1]"));
    EXPECT_EQ(parsed("0"), parsed("-0"));
    EXPECT_EQ(JSONValue::string(QStringLiteral("e\u0301")), JSONValue::string(QStringLiteral("\u00e9")));

    const QVariant any = parsed(R"({"list":[null, 2]})").anyValue();
    const QVariantList list = any.toMap().value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 2);
    // A JSON null becomes a QVariant holding nullptr_t.
    EXPECT_EQ(list[0].metaType(), QMetaType::fromType<std::nullptr_t>());
    EXPECT_EQ(list[1].toDouble(), 2.0);
}

TEST(KitRepliesTest, ErrorEnvelopeReadsCodeAndOptionalMessage)
{
    // The code is required; a null message reads as absent and extra fields such as details are
    // ignored.
    const ErrorResponse withNull = ErrorResponse::decode(R"({"error":{"code":"gone","message":null}})");
    EXPECT_EQ(withNull.error.code, "gone");
    EXPECT_EQ(withNull.error.message, std::nullopt);
    const ErrorResponse full = ErrorResponse::decode(R"({"error":{"code":"c","message":"m","details":{"x":1}}})");
    EXPECT_EQ(full.error.message, QStringLiteral("m"));
    EXPECT_THROW(ErrorResponse::decode(R"({"error":{"message":"m"}})"), DecodingError);
    EXPECT_THROW(ErrorResponse::decode("<html>"), DecodingError);
}

TEST(KitRepliesTest, RemoteConfigReplyShapes)
{
    struct Case {
        QByteArray body;
        bool decodes;
    };
    // ttlSeconds may be missing, null or an integer but not a fraction or a string; params must be
    // an object and experiment values strings, unknown fields are ignored, and 100000 levels of
    // nesting are rejected.
    const Case cases[] = {
        {R"({"params":{},"experiments":{}})", true},
        {R"({"params":{},"experiments":{},"ttlSeconds":null})", true},
        {R"({"params":{"a":[1]},"experiments":{"e":"v"},"ttlSeconds":300,"extra":1})", true},
        {R"({"params":{},"experiments":{},"ttlSeconds":300.5})", false},
        {R"({"params":{},"experiments":{},"ttlSeconds":"300"})", false},
        {R"({"params":{},"experiments":{"e":2}})", false},
        {R"({"experiments":{}})", false},
        {R"({"params":[],"experiments":{}})", false},
        {"[", false},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), false},
    };
    for (const Case& c : cases) {
        bool decoded = true;
        try {
            RemoteConfigResponse::decode(c.body);
        } catch (const DecodingError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.body.left(80).constData();
    }
    EXPECT_EQ(RemoteConfigResponse::decode(R"({"params":{},"experiments":{},"ttlSeconds":300})").ttlSeconds, 300);
    EXPECT_EQ(SearchAdsTokenResponse::decode(R"({"status":"already"})").status, "already");
}

/*
 * Covers the typed readers on RemoteConfig: how a stored JSON value becomes a string, boolean,
 * number or integer or falls back to the caller's default, how presence and experiment variants
 * are checked, and how custom decoding and the config's own encode and decode behave. configFrom
 * builds each config straight from JSON text on top of RemoteConfig::empty, so no fetch is
 * involved.
 */
#include "DaroduvKitCore/RemoteConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;

namespace {

RemoteConfig configFrom(const QByteArray& values, const QByteArray& experiments = "{}")
{
    RemoteConfig config = RemoteConfig::empty();
    // Experiments keep each value's string form.
    config.values = decodeJSONObject(QJsonDocument::fromJson(values).object(), QStringLiteral("values"));
    const QJsonObject variants = QJsonDocument::fromJson(experiments).object();
    for (auto it = variants.constBegin(); it != variants.constEnd(); ++it)
        config.experiments.insert(it.key(), it.value().toString());
    return config;
}

} // namespace

TEST(RemoteConfigTest, StringReader)
{
    const RemoteConfig config = configFrom(R"({"three":3,"half":2.5,"yes":true,"list":[1],"nil":null,"text":"t",
        "big":1e20,"tiny":1e-7})");
    const QString fallback = QStringLiteral("default");
    // Numbers print in shortest form, so 3 gives "3" and 1e20 gives "1e+20"; lists, null and
    // missing keys give the fallback.
    EXPECT_EQ(config.string(QStringLiteral("three"), fallback), "3");
    EXPECT_EQ(config.string(QStringLiteral("half"), fallback), "2.5");
    EXPECT_EQ(config.string(QStringLiteral("yes"), fallback), "true");
    EXPECT_EQ(config.string(QStringLiteral("text"), fallback), "t");
    EXPECT_EQ(config.string(QStringLiteral("list"), fallback), fallback);
    EXPECT_EQ(config.string(QStringLiteral("nil"), fallback), fallback);
    EXPECT_EQ(config.string(QStringLiteral("absent"), fallback), fallback);
    EXPECT_EQ(config.string(QStringLiteral("big"), fallback), "1e+20");
    EXPECT_EQ(config.string(QStringLiteral("tiny"), fallback), "1e-07");
}

TEST(RemoteConfigTest, BooleanNumberAndIntegerReaders)
{
    const RemoteConfig config = configFrom(R"({"YES":"YES","one":"1","on":"on","empty":"","half":0.5,"zero":-0,
        "blank":" 12","exp":"1e3","hex":"0x10","inf":"inf","t":true,"f29":2.9,"m29":-2.9,"seven":"7",
        "huge":1e300,"list":[],"nil":null})");
    // YES and 1 are true while on and the empty string are false; numbers are true when non-zero,
    // so 0.5 is true and -0 false; lists and null keep the default.
    EXPECT_TRUE(config.boolean(QStringLiteral("YES"), false));
    EXPECT_TRUE(config.boolean(QStringLiteral("one"), false));
    EXPECT_FALSE(config.boolean(QStringLiteral("on"), true));
    EXPECT_FALSE(config.boolean(QStringLiteral("empty"), true));
    EXPECT_TRUE(config.boolean(QStringLiteral("half"), false));
    EXPECT_FALSE(config.boolean(QStringLiteral("zero"), true));
    EXPECT_TRUE(config.boolean(QStringLiteral("list"), true));
    EXPECT_TRUE(config.boolean(QStringLiteral("nil"), true));

    // Leading space fails, while exponent, hex and inf parse; true reads as 1.
    EXPECT_EQ(config.number(QStringLiteral("blank"), -1), -1);
    EXPECT_EQ(config.number(QStringLiteral("exp"), -1), 1000);
    EXPECT_EQ(config.number(QStringLiteral("hex"), -1), 16);
    EXPECT_TRUE(std::isinf(config.number(QStringLiteral("inf"), -1)));
    EXPECT_EQ(config.number(QStringLiteral("empty"), -1), -1);
    EXPECT_EQ(config.number(QStringLiteral("t"), -1), 1);

    // Integers truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(config.integer(QStringLiteral("f29"), 0), 2);
    EXPECT_EQ(config.integer(QStringLiteral("m29"), 0), -2);
    EXPECT_EQ(config.integer(QStringLiteral("seven"), 0), 7);
    EXPECT_EQ(config.integer(QStringLiteral("t"), 0), 1);
    EXPECT_EQ(config.integer(QStringLiteral("absent"), 42), 42);
    // Values that do not fit give the default, which never passes through floating point.
    EXPECT_EQ(config.integer(QStringLiteral("huge"), std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::max());
    // Infinity does not fit, so the default 5 comes back.
    EXPECT_EQ(config.integer(QStringLiteral("inf"), 5), 5);
}

TEST(RemoteConfigTest, PresenceExperimentsAndDecoding)
{
    const RemoteConfig config = configFrom(R"({"nil":null,"obj":{"n":1,"s":"x"}})", R"({"exp":"blue"})");
    // An explicit null counts as present, yet the string reader treats it as missing.
    EXPECT_TRUE(config.has(QStringLiteral("nil")));
    EXPECT_EQ(config.string(QStringLiteral("nil"), QStringLiteral("d")), "d");
    EXPECT_FALSE(config.has(QStringLiteral("absent")));
    EXPECT_EQ(config.variant(QStringLiteral("exp")), QStringLiteral("blue"));
    EXPECT_TRUE(config.isIn(QStringLiteral("exp"), QStringLiteral("blue")));
    // Variant matching is exact and case-sensitive.
    EXPECT_FALSE(config.isIn(QStringLiteral("exp"), QStringLiteral("Blue")));
    EXPECT_FALSE(config.isIn(QStringLiteral("absent"), QStringLiteral("blue")));
    EXPECT_EQ(config.variant(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(config.json(QStringLiteral("obj"))->toMap().value(QStringLiteral("s")).toString(), "x");
    EXPECT_EQ(config.json(QStringLiteral("absent")), std::nullopt);
    // decode hands the raw JSON to the caller's function; if that function throws, the result is
    // nullopt.
    const auto n = config.decode<int>(QStringLiteral("obj"), [](const QJsonValue& json) {
        if (!json.toObject().value(QStringLiteral("n")).isDouble())
            throw std::runtime_error("no n");
        return json.toObject().value(QStringLiteral("n")).toInt();
    });
    EXPECT_EQ(n, 1);
    const auto failed = config.decode<int>(QStringLiteral("nil"), [](const QJsonValue&) -> int { throw std::runtime_error("x"); });
    EXPECT_EQ(failed, std::nullopt);

    RemoteConfig stamped = config;
    stamped.fetchedAt = Support::Date{700000000.5};
    // fetchedAt survives the round trip, and an object with only values fails to decode.
    EXPECT_EQ(RemoteConfig::decode(stamped.encode()), stamped);
    EXPECT_THROW(RemoteConfig::decode(QJsonObject{{QStringLiteral("values"), QJsonObject()}}), DecodingError);
}

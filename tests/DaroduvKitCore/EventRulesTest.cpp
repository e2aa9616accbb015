/*
 * Pins the rules that turn app input into queued analytics events: which event names, property
 * keys and screen names pass, how property maps are filtered and capped, how IDs and per-day marks
 * are made, what the upload and stored JSON hold, and how queues split into batches. Each test
 * calls the rule functions directly with fixed inputs, so no kit, clock or network is involved.
 */
#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/EventRules.h"
#include "DaroduvKitCore/JSONValue.h"
#include "DaroduvKitCore/ScreenTracking.h"
#include "DaroduvKitCore/SystemFacts.h"

#include <QRegularExpression>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;

namespace {

// Builds a UTC instant on the hour; the noon default keeps the date unchanged under the one-hour
// offset used below.
Support::Date utc(int year, int month, int day, int hour = 12)
{
    return Support::Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()));
}

DaroduvEvent eventOf(const QString& id, const QString& user)
{
    DaroduvEvent event;
    event.id = id;
    event.name = QStringLiteral("tap");
    event.appUserID = user;
    return event;
}

} // namespace

TEST(EventRulesTest, EventNamesPropertyKeysAndScreenNames)
{
    EXPECT_EQ(EventRules::eventName(QStringLiteral("  share_meme2\n")), QStringLiteral("share_meme2"));
    // Rejected: an uppercase letter, a leading digit or underscore, a hyphen, the empty string, a
    // leading dollar sign, a dot and a non-ASCII letter.
    for (const QString& bad : {QStringLiteral("Share"), QStringLiteral("2share"), QStringLiteral("_share"),
                               QStringLiteral("share-meme"), QStringLiteral(""), QStringLiteral("$first_open"),
                               QStringLiteral("a.b"), QStringLiteral("é")})
        EXPECT_EQ(EventRules::eventName(bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(EventRules::eventName(std::nullopt), std::nullopt);
    // 48 characters is accepted and 49 is not.
    EXPECT_TRUE(EventRules::eventName(QStringLiteral("a") + QString(47, QLatin1Char('b'))));
    EXPECT_FALSE(EventRules::eventName(QStringLiteral("a") + QString(48, QLatin1Char('b'))));

    // Unlike event names, property keys may hold a dot; a 41-character key is already too long.
    EXPECT_EQ(EventRules::propertyKey(QStringLiteral("meme.id")), QStringLiteral("meme.id"));
    EXPECT_FALSE(EventRules::propertyKey(QStringLiteral("a") + QString(40, QLatin1Char('b'))));

    // Screen names are trimmed and keep inner spaces, slashes, hyphens and capitals, but
    // non-ASCII, 65 characters and blank text fail.
    EXPECT_EQ(EventRules::screenName(QStringLiteral(" Feed / Detail-2 ")), QStringLiteral("Feed / Detail-2"));
    EXPECT_EQ(EventRules::screenName(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_FALSE(EventRules::screenName(QStringLiteral("Café")));
    EXPECT_FALSE(EventRules::screenName(QString(65, QLatin1Char('A'))));
    EXPECT_FALSE(EventRules::screenName(QStringLiteral("   ")));
}

TEST(EventRulesTest, PropertiesKeepTwentyAcceptedEntriesInKeyOrder)
{
    QVariantMap raw;
    for (int i = 0; i < 25; ++i)
        raw.insert(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), i);
    raw.insert(QStringLiteral("Bad"), 1);      // rejected key, does not count
    raw.insert(QStringLiteral("a_blank"), QStringLiteral("   "));
    // An over-long string is cut to 200 characters rather than dropped.
    raw.insert(QStringLiteral("a_long"), QString(250, QLatin1Char('x')));
    raw.insert(QStringLiteral("a_nan"), std::nan(""));
    raw.insert(QStringLiteral("a_bool"), true);
    raw.insert(QStringLiteral("a_list"), QVariantList{1});
    raw.insert(QStringLiteral("a_real"), 2.5);
    // QVariantMap iterates in sorted key order: "Bad" sorts first and is rejected, then a_bool,
    // a_long and a_real are kept while a_blank, a_list and a_nan are dropped, and k00 to k16 bring
    // the count to the cap of 20, so k17 is left out.
    const QMap<QString, PropValue> props = EventRules::properties(raw);
    EXPECT_EQ(props.size(), 20);
    EXPECT_FALSE(props.contains(QStringLiteral("a_blank")));
    EXPECT_FALSE(props.contains(QStringLiteral("a_nan")));
    EXPECT_FALSE(props.contains(QStringLiteral("a_list")));
    EXPECT_EQ(std::get<QString>(props.value(QStringLiteral("a_long"))).size(), 200);
    EXPECT_TRUE(std::holds_alternative<bool>(props.value(QStringLiteral("a_bool"))));
    EXPECT_TRUE(std::holds_alternative<double>(props.value(QStringLiteral("a_real"))));
    EXPECT_TRUE(std::holds_alternative<qint64>(props.value(QStringLiteral("k00"))));
    EXPECT_TRUE(props.contains(QStringLiteral("k16")));
    EXPECT_FALSE(props.contains(QStringLiteral("k17")));
    EXPECT_TRUE(EventRules::properties(std::nullopt).isEmpty());
}

TEST(EventRulesTest, IdsCarryTheTimeInBase36AndEightRandomDigits)
{
    // 1700000000.1234 seconds is 1700000000123 milliseconds with the fraction dropped, written in
    // base 36 before the underscore.
    const Support::Date at = Support::Date::fromUnixSeconds(1700000000.1234);
    const QString id = EventRules::makeID(at);
    const QStringList parts = id.split(QLatin1Char('_'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], QString::number(1700000000123ULL, 36));
    EXPECT_EQ(parts[1].size(), 8);
    EXPECT_NE(EventRules::makeID(at), id);
    // A time before the epoch gives a zero prefix, not a negative one.
    EXPECT_TRUE(EventRules::makeID(Support::Date::fromUnixSeconds(-5)).startsWith(QStringLiteral("0_")));
}

TEST(EventRulesTest, DayTableMarksTheFirstEventOfEachDay)
{
    const QTimeZone zone = QTimeZone::utc();
    // The returned days table must be passed back in on the next call; an empty table makes any
    // name first today.
    auto mark = EventRules::markSeen(QStringLiteral("tap"), utc(2024, 3, 10), zone, {});
    EXPECT_TRUE(mark.firstToday);
    mark = EventRules::markSeen(QStringLiteral("tap"), utc(2024, 3, 10, 20), zone, mark.days);
    EXPECT_FALSE(mark.firstToday);
    mark = EventRules::markSeen(QStringLiteral("tap"), utc(2024, 3, 11), zone, mark.days);
    EXPECT_TRUE(mark.firstToday);

    // Seen on 2024-03-10, an entry two days old survives and one three days old is pruned.
    const QMap<QString, QString> old{{QStringLiteral("two"), QStringLiteral("2024-03-08")},
                                     {QStringLiteral("three"), QStringLiteral("2024-03-07")}};
    mark = EventRules::markSeen(QStringLiteral("x"), utc(2024, 3, 10), zone, old);
    EXPECT_TRUE(mark.days.contains(QStringLiteral("two")));
    EXPECT_FALSE(mark.days.contains(QStringLiteral("three")));

    QMap<QString, QString> days;
    // 201 names on one day leave 200 entries, so the table is capped at 200.
    for (int i = 0; i < 201; ++i)
        days = EventRules::markSeen(QStringLiteral("k%1").arg(i), utc(2024, 3, 10), zone, days).days;
    EXPECT_EQ(days.size(), 200);
    // 23:00 UTC is midnight of the next day at UTC+1, so the key follows the given zone.
    EXPECT_EQ(EventRules::dayKey(utc(2024, 3, 10, 23), QTimeZone(3600)), "2024-03-11");
}

TEST(EventRulesTest, WireFormAndStoredForm)
{
    DaroduvEvent event = eventOf(QStringLiteral("id1"), QStringLiteral("u"));
    // 0.6 ms past the second becomes 1700000000001 on the wire, so milliseconds are rounded.
    event.at = Support::Date::fromUnixSeconds(1700000000.0006);
    // The wire form leaves out appUserID even when set, and props and sessionId when empty.
    QJsonObject wire = EventRules::wireEvent(event, QStringLiteral("Sandbox"));
    EXPECT_FALSE(wire.contains(QStringLiteral("props")));
    EXPECT_FALSE(wire.contains(QStringLiteral("appUserID")));
    EXPECT_FALSE(wire.contains(QStringLiteral("sessionId")));
    EXPECT_EQ(wire.value(QStringLiteral("at")).toInteger(), 1700000000001);
    EXPECT_EQ(wire.value(QStringLiteral("environment")).toString(), "Sandbox");

    event.sessionId = QStringLiteral("s");
    event.sessionSeq = 3;
    event.props.insert(QStringLiteral("n"), PropValue(4.0));
    wire = EventRules::wireEvent(event, QStringLiteral("Production"));
    EXPECT_EQ(wire.value(QStringLiteral("sessionId")).toString(), "s");
    EXPECT_EQ(wire.value(QStringLiteral("props")).toObject().value(QStringLiteral("n")).toDouble(), 4.0);

    // A whole double comes back from the file as an integer; both are the same JSON number on the wire.
    const QByteArray stored = QJsonDocument(event.encode()).toJson(QJsonDocument::Compact);
    const DaroduvEvent back = DaroduvEvent::decode(QJsonDocument::fromJson(stored).object());
    EXPECT_TRUE(std::holds_alternative<qint64>(back.props.value(QStringLiteral("n"))));
    EXPECT_EQ(back.sessionSeq, 3);
    EXPECT_EQ(back.id, event.id);
    EXPECT_TRUE(stored.contains("\"sessionId\""));
    QJsonObject missing = event.encode();
    missing.remove(QStringLiteral("appUserID"));
    // Decoding the stored form throws DecodingError without appUserID.
    EXPECT_THROW(DaroduvEvent::decode(missing), DecodingError);
}

TEST(EventRulesTest, BatchesKeepOrderAndOneUserEach)
{
    QList<DaroduvEvent> events;
    for (int i = 0; i < 120; ++i)
        events.append(eventOf(QString::number(i), QStringLiteral("A")));
    for (int i = 0; i < 10; ++i)
        events.append(eventOf(QStringLiteral("b%1").arg(i), QStringLiteral("B")));
    events.append(eventOf(QStringLiteral("a-again"), QStringLiteral("A")));
    // A's 120 events split 50, 50, 20 and B's 10 make a fourth batch; the last A event forms a
    // fifth, since a batch holds consecutive events of one user and order is never changed.
    const auto batches = EventRules::batches(events);
    ASSERT_EQ(batches.size(), 5);
    EXPECT_EQ(batches[0].size(), 50);
    EXPECT_EQ(batches[2].size(), 20);
    EXPECT_EQ(batches[3].first().appUserID, "B");
    EXPECT_EQ(batches[4].first().id, "a-again");

    using std::chrono::milliseconds;
    EXPECT_EQ(EventRules::backoff(0, 0), milliseconds(1000));
    EXPECT_EQ(EventRules::backoff(2, 0), milliseconds(5000));
    EXPECT_EQ(EventRules::backoff(3, 1), milliseconds(37500));
    EXPECT_EQ(EventRules::backoff(9, 0), milliseconds(900000));
}

TEST(EventRulesTest, DeviceFieldsAndStoragePrefix)
{
    const EventRules::DeviceFields device = EventRules::DeviceFields::current();
    EXPECT_TRUE(device.osVersion.has_value());
    EXPECT_TRUE(device.deviceModel.has_value());
    EXPECT_EQ(EventRules::DeviceFields{}.dictionary().size(), 0);
    // Leading dotted numbers are read and a suffix such as "-13-amd64" is ignored; text with no
    // numbers gives major 0.
    const SystemFacts::Version version = SystemFacts::parseVersion(QStringLiteral("6.1.0-13-amd64"));
    EXPECT_EQ((std::tuple{version.major, version.minor, version.patch}), (std::tuple{6, 1, 0}));
    EXPECT_EQ(SystemFacts::parseVersion(QStringLiteral("5.15.2")).patch, 2);
    EXPECT_EQ(SystemFacts::parseVersion(QStringLiteral("weird")).major, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Linux \\d+\\.\\d+$")).match(SystemFacts::platformName()).hasMatch());
    // An unsigned value above the qint64 range is rejected; a long widens to qint64 and a float to
    // double.
    EXPECT_EQ(EventRules::propValue(QVariant::fromValue(std::numeric_limits<quint64>::max())), std::nullopt);
    EXPECT_EQ(EventRules::propValue(QVariant::fromValue(7L)), PropValue(qint64(7)));
    EXPECT_EQ(EventRules::propValue(QVariant::fromValue(1.5f)), PropValue(1.5));
    // The prefix uses the last eight characters of the API key, or the whole key when shorter.
    EXPECT_EQ(DaroduvStorage::prefixFor(QStringLiteral("abcdefghij12345678")), "vossa.12345678.");
    EXPECT_EQ(DaroduvStorage::prefixFor(QStringLiteral("ab")), "vossa.ab.");
}

TEST(ScreenTrackingTest, ScreenNamesFromTypeNames)
{
    struct Case {
        const char* typeName;
        std::optional<QString> screen;
    };
    // Suffixes and module prefixes are stripped and generic wrappers and mangled names are
    // searched for the inner type; two letters left over, the listed framework types and AnyView
    // give no name.
    const Case cases[] = {
        {"ProfileViewController", QStringLiteral("Profile")},
        {"ProfileVC", QStringLiteral("Profile")},
        {"App.SettingsView", QStringLiteral("Settings")},
        {"ViewController", std::nullopt},       // loses "Controller", leaves "View"
        {"AbViewController", std::nullopt},     // two letters left
        {"UINavigationController", std::nullopt},
        {"_UIRemoteView", std::nullopt},
        {"SKStoreReviewPresentationController", std::nullopt},
        {"UIHostingController<App.FeedView>", QStringLiteral("Feed")},
        {"UIHostingController<ModifiedContent<App.MemeDetailView, _PaddingLayout>>", QStringLiteral("MemeDetail")},
        {"UIHostingController<AnyView>", std::nullopt},
        {"_TtGC7SwiftUI19UIHostingControllerV3App9InboxView_", QStringLiteral("Inbox")},
        {"_TtC3App17SomeOtherClassXYZ", std::nullopt},
        {"Cafe\u0301Screen", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenName(QString::fromUtf8(c.typeName)), c.screen) << c.typeName;
    // Hostile nesting ends without exhausting the stack.
    QString deep;
    // Ten thousand nested openers around Feed must still return no name.
    for (int i = 0; i < 10000; ++i)
        deep += QStringLiteral("A<");
    deep += QStringLiteral("Feed") + QString(10000, QLatin1Char('>'));
    EXPECT_EQ(screenName(deep), std::nullopt);
}

/*
 * Tests the JSON-file settings store and the suites that map names to such files. A Settings
 * instance reads and writes one file, and each read reflects that file, so a second instance on
 * the same path sees writes at once. Typed getters come in two forms: plain ones fall back to a
 * default (false, 0, 0.0), and the optional ones (text, bytes, date, dictionary, array and those
 * ending in Value) return nullopt when a key is absent or holds another kind. SettingsSuites
 * builds suites from a Paths layout, gives each program its own standard suite, and rejects names
 * that could leave the suites' folder.
 */
#include "Platform/Files.h"
#include "Platform/Settings.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using namespace Platform;
using Support::Date;

TEST(Settings, EachKindRoundTripsAndAFreshSuiteReadsDefaults)
{
    TestKit::TemporaryFolder root;
    Settings settings(root.filePath("suite.json"));

    // Nothing has been written yet, so every getter falls back: the plain boolean and number
    // getters to false or zero, the others to nullopt.
    EXPECT_FALSE(settings.contains("k"));
    EXPECT_EQ(settings.text("k"), std::nullopt);
    EXPECT_FALSE(settings.boolean("k"));
    EXPECT_EQ(settings.integer("k"), 0);
    EXPECT_EQ(settings.real("k"), 0.0);
    EXPECT_EQ(settings.bytes("k"), std::nullopt);
    EXPECT_EQ(settings.date("k"), std::nullopt);
    EXPECT_EQ(settings.dictionary("k"), std::nullopt);
    EXPECT_EQ(settings.array("k"), std::nullopt);

    // Nested values must keep their kinds inside a dictionary: a Date and raw bytes holding a zero
    // byte come back as Date and QByteArray, not as a number or text.
    const QVariantMap nested{{"flag", true},
                             {"when", QVariant::fromValue(Date{1.5})},
                             {"list", QVariantList{qint64(1), QString("two"), QByteArray("\x00\x01", 2)}}};
    EXPECT_TRUE(settings.setText("text", "héllo 😂"));
    EXPECT_TRUE(settings.setBoolean("bool", true));
    // Extreme and inexact values must survive the file: the largest qint64 and 0.1 read back
    // equal, and so does the date with its fraction of a second.
    EXPECT_TRUE(settings.setInteger("int", std::numeric_limits<qint64>::max()));
    EXPECT_TRUE(settings.setReal("real", 0.1));
    EXPECT_TRUE(settings.setBytes("bytes", QByteArray("\xff\x00z", 3)));
    EXPECT_TRUE(settings.setDate("date", Date{718374823.123456789}));
    EXPECT_TRUE(settings.setDictionary("dict", nested));
    EXPECT_TRUE(settings.setArray("array", QVariantList{QString("a"), 2.5}));

    // A fresh instance on the same path shows that the values reached the file rather than staying
    // in memory.
    Settings again(root.filePath("suite.json"));
    EXPECT_EQ(again.text("text"), QString("héllo 😂"));
    EXPECT_EQ(again.booleanValue("bool"), true);
    EXPECT_EQ(again.integerValue("int"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(again.realValue("real"), 0.1);
    EXPECT_EQ(again.bytes("bytes"), QByteArray("\xff\x00z", 3));
    EXPECT_EQ(again.date("date"), Date{718374823.123456789});
    const auto dict = again.dictionary("dict");
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->value("flag"), QVariant(true));
    EXPECT_EQ(dict->value("when").value<Date>(), Date{1.5});
    EXPECT_EQ(dict->value("list").toList().value(2).toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(again.array("array"), (QVariantList{QString("a"), 2.5}));

    // A removal through one instance is seen by the other, so reads are not served from a stale
    // copy.
    EXPECT_TRUE(again.remove("text"));
    EXPECT_EQ(settings.text("text"), std::nullopt);
    // NaN is accepted as a real and reads back as NaN, while a QSize is not a settings kind, so
    // setValue returns false.
    EXPECT_TRUE(settings.setReal("nan", std::nan("")));
    EXPECT_TRUE(std::isnan(settings.real("nan")));
    EXPECT_FALSE(settings.setValue("object", QVariant::fromValue(QSize(1, 2)))) << "not a settings kind";
}

TEST(Settings, AValueOfAnotherKindReadsAsAbsent)
{
    TestKit::TemporaryFolder root;
    Settings settings(root.filePath("suite.json"));
    settings.setText("text", "12");
    settings.setInteger("int", 12);
    settings.setReal("whole", 3.0);
    settings.setReal("fraction", 3.5);
    settings.setBoolean("bool", true);
    settings.setBytes("bytes", "abc");

    // A value stored under another kind reads as absent rather than converted: the text "12" is no
    // integer, the integer 12 is no text, and a real is never a date.
    EXPECT_EQ(settings.integerValue("text"), std::nullopt);
    EXPECT_EQ(settings.booleanValue("text"), std::nullopt);
    EXPECT_EQ(settings.booleanValue("int"), std::nullopt);
    EXPECT_EQ(settings.text("int"), std::nullopt);
    EXPECT_EQ(settings.date("whole"), std::nullopt);
    EXPECT_EQ(settings.text("bytes"), std::nullopt);
    EXPECT_EQ(settings.bytes("text"), std::nullopt);
    EXPECT_EQ(settings.integerValue("bool"), std::nullopt);
    EXPECT_EQ(settings.dictionary("int"), std::nullopt);
    // Numbers are one kind: an integer reads as a double, and a whole double as an integer.
    EXPECT_EQ(settings.realValue("int"), 12.0);
    // 3.0 reads as the integer 3, but 3.5 has a fraction, so integerValue gives nullopt and the
    // plain integer getter falls back to 0.
    EXPECT_EQ(settings.integerValue("whole"), 3);
    EXPECT_EQ(settings.integerValue("fraction"), std::nullopt);
    EXPECT_EQ(settings.integer("fraction"), 0);

    // A file someone else broke reads as empty, and the next write starts it afresh.
    Files::writeAtomically(settings.file(), "not json");
    EXPECT_EQ(settings.integerValue("int"), std::nullopt);
    EXPECT_TRUE(settings.setInteger("int", 5));
    EXPECT_EQ(settings.integer("int"), 5);
}

TEST(Settings, TwoInstancesOnOneFileBehaveAsTwoPrograms)
{
    TestKit::TemporaryFolder root;
    SettingsSuites app(Paths::inside(root.filePath("app")));
    // The extension's last folder lies under the app's root, so both programs' group suites
    // resolve to one file, while each keeps its own standard suite.
    Paths::Folders other{root.filePath("ext/support"), root.filePath("ext/caches"), root.filePath("ext/tmp"),
                         root.filePath("ext/docs"), root.filePath("app/group.lumeri.meme")};
    SettingsSuites extension{Paths(other)};

    auto mine = app.suite(Paths::groupIdentifier);
    auto theirs = extension.suite(Paths::groupIdentifier);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->file(), theirs->file());
    EXPECT_TRUE(mine->file().startsWith(root.filePath("app/group.lumeri.meme/")));

    // Each write through one instance is visible to the other, and a write of one key keeps the
    // keys the other program already stored.
    mine->setText("account_id", "17");
    EXPECT_EQ(theirs->text("account_id"), QString("17"));
    theirs->setInteger("user_id", 4);
    EXPECT_EQ(mine->integer("user_id"), 4);
    EXPECT_EQ(mine->text("account_id"), QString("17")) << "the other program's write kept ours";
    EXPECT_NE(app.standard()->file(), extension.standard()->file()) << "standard suites are per program";

    // Writers of different keys at the same time lose nothing.
    constexpr int rounds = 20;
    // Two threads write distinct keys twenty times each through different instances; both final
    // values must be 20, so no write may replace the file with a snapshot that lacks the other
    // thread's key.
    std::thread a([&] {
        for (int i = 1; i <= rounds; ++i)
            mine->setInteger("a", i);
    });
    std::thread b([&] {
        for (int i = 1; i <= rounds; ++i)
            theirs->setInteger("b", i);
    });
    a.join();
    b.join();
    EXPECT_EQ(theirs->integer("a"), rounds);
    EXPECT_EQ(mine->integer("b"), rounds);
}

TEST(SettingsSuites, ASuiteThatCannotBeOpenedFallsBackToTheStandardOne)
{
    TestKit::TemporaryFolder root;
    SettingsSuites suites(Paths::inside(root.path()));
    const QString standard = suites.standard()->file();
    // Names that are empty, point upward or contain a separator give no suite, and suiteOrStandard
    // maps them, as well as nullopt, to the standard suite; an ordinary name such as drafts gets
    // its own file.
    for (const QString& bad : {QString(""), QString("../escape"), QString("a/b"), QString("..")}) {
        EXPECT_EQ(suites.suite(bad), nullptr) << bad.toStdString();
        EXPECT_EQ(suites.suiteOrStandard(bad)->file(), standard) << bad.toStdString();
    }
    EXPECT_EQ(suites.suiteOrStandard(std::nullopt)->file(), standard);
    EXPECT_NE(suites.suiteOrStandard(QString("drafts"))->file(), standard);

    // A file in the way of the suites' folder.
    TestKit::TemporaryFolder blocked;
    SettingsSuites blockedSuites(Paths::inside(blocked.path()));
    // A plain file at the Preferences path keeps the suites' folder from being created, so even a
    // valid name falls back to the standard suite.
    Files::writeAtomically(blocked.filePath("Application Support/Preferences"), "a file");
    EXPECT_EQ(blockedSuites.suite("drafts"), nullptr);
    EXPECT_EQ(blockedSuites.suiteOrStandard(QString("drafts"))->file(), blockedSuites.standard()->file());
}

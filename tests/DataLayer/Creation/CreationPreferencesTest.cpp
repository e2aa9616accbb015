/*
 * Tests the stored caption style and the watermark choice, both kept in settings suites inside a
 * temporary folder. The fixture builds the suites first and the style memory on top of them, so
 * every test starts with empty settings. The `stored` helper writes raw JSON under the memory's
 * key and reads it back, so hand-written and older records go through the same parsing as records
 * written by `remember`.
 */
#include "DataLayer/Creation/CreationPreferences.h"

#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <limits>

using namespace DataLayer;
using Domain::CaptionAlignment;
using Domain::MemeFont;
using Domain::RGBAColor;
using Domain::TextStyle;

namespace {

class CreationPreferencesTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    UserDefaultsTextStyleMemory memory{suites};

    // Replaces whatever `remember` wrote and reads it back at once. This feeds the parser bytes
    // that `remember` itself would never produce.
    std::optional<TextStyle> stored(const QByteArray& json)
    {
        suites.standard()->setBytes(UserDefaultsTextStyleMemory::key, json);
        return memory.lastStyle();
    }
};

} // namespace

TEST_F(CreationPreferencesTest, RemembersTheLastStyle)
{
    // A fresh suite holds no record, so the memory reports nothing rather than a default style.
    EXPECT_EQ(memory.lastStyle(), std::nullopt);
    const TextStyle classic{MemeFont::impact(), 0.1125, RGBAColor::white(), RGBAColor::black(), CaptionAlignment::center, true};
    memory.remember(classic);
    EXPECT_EQ(memory.lastStyle(), classic);

    TextStyle plain{MemeFont::arial(), 0.5, RGBAColor{0.2, 0.4, 0.6, 1}, std::nullopt, CaptionAlignment::trailing, false};
    memory.remember(plain);
    // A size of 0.5 comes back as 0.3, and 0.01 comes back as 0.0125 below. So stored sizes are
    // held within 0.0125 to 0.3.
    plain.size = 0.3;
    EXPECT_EQ(memory.lastStyle(), plain);
    plain.size = 0.01;
    memory.remember(plain);
    EXPECT_EQ(memory.lastStyle()->size, 0.0125);

    // A size that is no number stores nothing: the previous record stays.
    TextStyle broken = plain;
    broken.size = std::numeric_limits<double>::quiet_NaN();
    memory.remember(broken);
    EXPECT_EQ(memory.lastStyle()->size, 0.0125);

    // Another suite keeps its own record.
    EXPECT_EQ(UserDefaultsTextStyleMemory(suites, Platform::Paths::groupIdentifier).lastStyle(), std::nullopt);
}

TEST_F(CreationPreferencesTest, ReadsOlderAndOddRecords)
{
    const QByteArray white = R"("color": {"red": 1, "green": 1, "blue": 1, "alpha": 1})";
    // A record with only font and colour fills the other fields from defaults. Here pointSize 40
    // becomes size 0.1, with a black outline, centred text and all caps for Impact.
    EXPECT_EQ(stored(R"({"font": {"name": "Impact", "pointSize": 40}, )" + white + "}"),
              (TextStyle{MemeFont::impact(), 0.1, RGBAColor::white(), RGBAColor::black(), CaptionAlignment::center, true}));
    // For a font other than Impact the expected style has no outline and no capitals, even though
    // the record lists a black outline.
    EXPECT_EQ(stored(R"({"font": {"name": "ArialMT", "pointSize": 40}, "outline": {"red": 0, "green": 0, "blue": 0, "alpha": 1}, )" + white + "}"),
              (TextStyle{MemeFont::named(QStringLiteral("ArialMT")), 0.1, RGBAColor::white(), std::nullopt, CaptionAlignment::center, false}));
    // "left" is not an alignment the parser accepts, so it falls back to centre rather than
    // failing the whole record.
    EXPECT_EQ(stored(R"({"font": {"name": "Impact", "pointSize": 40}, "size": 0.2, "allCaps": false, "alignment": "left", )" + white + "}")->alignment,
              CaptionAlignment::center);
    // An unknown font name is replaced by Impact instead of making the record unreadable.
    EXPECT_EQ(stored(R"({"font": {"name": "NoSuchFont", "pointSize": 40}, )" + white + "}")->font, MemeFont::impact());

    for (const QByteArray& unreadable : {
             // Each of these has a missing colour, a missing pointSize, a pointSize that overflows
             // a double, a size that is not a number, bytes that are not JSON, or no bytes at all.
             // Each one yields no style.
             QByteArray(R"({"font": {"name": "Impact", "pointSize": 40}})"),
             QByteArray(R"({"font": {"name": "Impact"}, )" + white + "}"),
             QByteArray(R"({"font": {"name": "Impact", "pointSize": 1e999}, )" + white + "}"),
             QByteArray(R"({"font": {"name": "Impact", "pointSize": 40}, "size": "big", )" + white + "}"),
             QByteArray("not json"),
             QByteArray(),
         })
        EXPECT_EQ(stored(unreadable), std::nullopt) << unreadable.toStdString();
}

TEST_F(CreationPreferencesTest, WatermarkChoice)
{
    UserDefaultsWatermarkPreference preference(suites);
    // Nothing stored means the watermark is not kept.
    EXPECT_FALSE(preference.userKeepsWatermark());
    preference.setUserKeepsWatermark(true);
    // A second preference object over the same suites sees the choice, so it lives in settings
    // rather than in the object.
    EXPECT_TRUE(UserDefaultsWatermarkPreference(suites).userKeepsWatermark());
    // The choice is stored as a boolean under this key in the standard suite.
    EXPECT_TRUE(suites.standard()->boolean("subscriberKeepsWatermark"));

    Domain::NoWatermarkPreference none;
    // The no-watermark variant ignores the setter and always answers false.
    none.setUserKeepsWatermark(true);
    EXPECT_FALSE(none.userKeepsWatermark());
}

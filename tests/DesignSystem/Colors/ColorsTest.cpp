/*
 * Checks the colour layer. OKLCH converts to sRGB, clipping to the unit range and taking hue in
 * degrees. DynamicColor picks its light or dark value. Palette lists each named pair in a fixed
 * order, each value made once. PaletteObject resolves colours for the scheme in DisplaySettings
 * and signals when the scheme changes.
 */
#include "DesignSystem/Colors/DynamicColor.h"
#include "DesignSystem/Colors/OKLCH.h"
#include "DesignSystem/Colors/Palette.h"
#include "DesignSystem/Quick/DisplaySettings.h"
#include "DesignSystem/Quick/PaletteObject.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace DesignSystem;

namespace {

// Compares channel by channel within one tolerance.
void expectNear(const OKLCH::RGB& actual, const OKLCH::RGB& expected, double tolerance)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

} // namespace

TEST(OKLCH, ConvertsKnownColoursToSRGB)
{
    struct Case {
        OKLCH colour;
        OKLCH::RGB expected;
        double tolerance;
    };
    // White (L 1, C 0) and black (L 0) must convert almost exactly. Black allows no tolerance at
    // all.
    const Case cases[] = {
        {{1, 0, 0}, {1, 1, 1}, 1e-6},
        {{0, 0, 0}, {0, 0, 0}, 0},
        // The primaries and a mid grey, as published for OKLab.
        {{0.627955, 0.257683, 29.2339}, {1, 0, 0}, 2e-3},
        {{0.866440, 0.294827, 142.4953}, {0, 1, 0}, 2e-3},
        {{0.452014, 0.313214, 264.0520}, {0, 0, 1}, 2e-3},
        {{0.598181, 0, 0}, {0.5, 0.5, 0.5}, 2e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.l << " " << c.colour.c << " " << c.colour.h);
        expectNear(c.colour.sRGB(), c.expected, c.tolerance);
    }
}

TEST(OKLCH, ClipsOutOfGamutChannelsToTheUnitRange)
{
    // A chroma of 0.4 is outside sRGB for these hues, and L 1.2 is brighter than white. Each
    // result must stay within 0–1 with at least one channel pinned at an end.
    for (const OKLCH colour : {OKLCH{0.5, 0.4, 150}, OKLCH{0.9, 0.4, 30}, OKLCH{0.2, 0.4, 270}, OKLCH{1.2, 0, 0}}) {
        const OKLCH::RGB rgb = colour.sRGB();
        bool clipped = false;
        for (double channel : {rgb.red, rgb.green, rgb.blue}) {
            EXPECT_GE(channel, 0.0);
            EXPECT_LE(channel, 1.0);
            clipped = clipped || channel == 0.0 || channel == 1.0;
        }
        EXPECT_TRUE(clipped) << colour.l << " " << colour.c << " " << colour.h;
    }
    // At hue 150 the red and blue channels clip to exactly 0.
    const OKLCH::RGB green = OKLCH{0.5, 0.4, 150}.sRGB();
    EXPECT_EQ(green.red, 0.0);
    EXPECT_EQ(green.blue, 0.0);
}

TEST(OKLCH, HueIsInDegreesSo360IsTheSameAs0)
{
    // A hue of 360 must match 0 to 1e-12, so the hue is taken modulo a full turn in degrees.
    for (const OKLCH colour : {OKLCH{0.47, 0.21, 0}, OKLCH{0.76, 0.15, 0}, OKLCH{0.6, 0.1, 0}})
        expectNear(OKLCH{colour.l, colour.c, 360}.sRGB(), colour.sRGB(), 1e-12);
    // and not radians: half a turn is a different colour
    EXPECT_NE(OKLCH({0.6, 0.1, 180}).sRGB(), OKLCH({0.6, 0.1, 0}).sRGB());
}

TEST(OKLCH, EqualsAndHashesByValue)
{
    // Equality and qHash both follow the three components.
    EXPECT_EQ((OKLCH{0.5, 0.1, 20}), (OKLCH{0.5, 0.1, 20}));
    EXPECT_NE((OKLCH{0.5, 0.1, 20}), (OKLCH{0.5, 0.1, 21}));
    EXPECT_EQ(qHash(OKLCH{0.5, 0.1, 20}), qHash(OKLCH{0.5, 0.1, 20}));
}

TEST(DynamicColor, ResolvesTheDarkValueOnlyForTheDarkAppearance)
{
    // Arguments are the light value, the dark value and an opacity. resolve(true) picks the dark
    // one.
    const DynamicColor colour(OKLCH{0.9, 0.05, 100}, OKLCH{0.2, 0.05, 100}, 0.5);
    EXPECT_EQ(colour.resolve(false), toQColor(OKLCH{0.9, 0.05, 100}.sRGB(), 0.5));
    EXPECT_EQ(colour.resolve(true), toQColor(OKLCH{0.2, 0.05, 100}.sRGB(), 0.5));
    // The tolerance allows for QColor storing alpha as an integer.
    EXPECT_NEAR(colour.resolve(true).alphaF(), 0.5, 1e-3);

    // A fixed colour uses one value for both appearances at full opacity.
    const DynamicColor fixed = DynamicColor::fixed(OKLCH{0.66, 0.24, 355});
    EXPECT_EQ(fixed.resolve(false), fixed.resolve(true));
    EXPECT_EQ(fixed.opacity, 1.0);
}

TEST(Palette, HoldsEachNamedPairForLightAndDark)
{
    struct Case {
        const char* name;
        OKLCH light;
        std::optional<OKLCH> dark; // none: fixed
    };
    // Entries are checked by index, so this table must follow Palette::all()'s order. A missing
    // dark value means dark equals light.
    const Case cases[] = {
        {"accent", {0.47, 0.21, 300}, OKLCH{0.76, 0.15, 300}},
        {"onAccent", {0.99, 0, 0}, OKLCH{0.18, 0.04, 300}},
        {"funGrape", {0.45, 0.22, 300}, std::nullopt},
        {"funPink", {0.66, 0.24, 355}, std::nullopt},
        {"funSun", {0.91, 0.17, 98}, std::nullopt},
        {"funOrange", {0.76, 0.18, 55}, std::nullopt},
        {"funGrapeText", {0.45, 0.22, 300}, OKLCH{0.76, 0.15, 300}},
        {"funInk", {0.2, 0.015, 256}, std::nullopt},
        {"background", {0.985, 0.004, 256}, OKLCH{0.16, 0.012, 256}},
        {"surface", {1, 0, 0}, OKLCH{0.22, 0.014, 256}},
        {"separator", {0.9, 0.008, 256}, OKLCH{0.32, 0.012, 256}},
        {"textPrimary", {0.2, 0.015, 256}, OKLCH{0.96, 0.006, 256}},
        {"textSecondary", {0.48, 0.015, 256}, OKLCH{0.72, 0.012, 256}},
        {"danger", {0.56, 0.17, 25}, OKLCH{0.72, 0.14, 25}},
        {"dangerBackground", {0.95, 0.03, 25}, OKLCH{0.28, 0.06, 25}},
        {"skeleton", {0.91, 0.006, 256}, OKLCH{0.27, 0.012, 256}},
    };
    // The size is asserted first so that the indexing below stays within the cases array.
    ASSERT_EQ(Palette::all().size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < Palette::all().size(); ++i) {
        const Case& c = cases[i];
        const Palette::Entry& entry = Palette::all().at(i);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entry.name, QString::fromLatin1(c.name));
        const DynamicColor& colour = entry.colour();
        EXPECT_EQ(colour.light, c.light);
        EXPECT_EQ(colour.dark, c.dark.value_or(c.light));
        EXPECT_EQ(colour.opacity, 1.0);
        // One shared value, made once.
        EXPECT_EQ(&entry.colour(), &colour);
    }
}

TEST(PaletteObject, FollowsTheAppearanceAndReadsUnspecifiedAsLight)
{
    // The palette reads the scheme from settings. The two scheme changes below emit two signals,
    // and Unspecified resolves like light.
    DisplaySettings settings;
    PaletteObject palette(&settings);
    QSignalSpy changed(&palette, &PaletteObject::changed);
    const QColor light = Palette::accent().resolve(false);
    const QColor dark = Palette::accent().resolve(true);

    EXPECT_EQ(palette.accent(), light);
    settings.setColorScheme(DisplaySettings::Dark);
    EXPECT_EQ(palette.accent(), dark);
    EXPECT_EQ(palette.named(QStringLiteral("accent")), dark);
    settings.setColorScheme(DisplaySettings::Unspecified);
    EXPECT_EQ(palette.accent(), light);
    EXPECT_EQ(changed.count(), 2);
    // A name not in the palette gives a fully transparent colour.
    EXPECT_EQ(palette.named(QStringLiteral("nothing")).alpha(), 0);
}

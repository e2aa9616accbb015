/*
 * Checks `colorName` and `hueDegrees`. Colours whose channel spread (largest minus smallest
 * channel) is below 0.08 are named as greys by brightness; others are named by hue sector with a
 * Dark or Light qualifier. A hue exactly on a sector boundary takes the next name, and alpha plays
 * no part. Every palette swatch must get a non-empty name.
 */
#include "Parlor/Swatches/ColorNames.h"

#include <gtest/gtest.h>

namespace {

using Domain::RGBAColor;

struct Named {
    RGBAColor color;
    const char* name;
};

TEST(ColorNames, NamesGreysAndHues)
{
    // A channel difference of 0.06, as in (0.96, 0.9, 0.9), stays a grey; 0.08, as in (0.08, 0,
    // 0), is a colour.
    const Named cases[] = {
        {{1, 1, 1, 1}, "White"},
        {{0, 0, 0, 1}, "Black"},
        {{0.7, 0.7, 0.7, 1}, "Light grey"},
        {{0.5, 0.5, 0.5, 1}, "Dark grey"},
        // A spread of 0.06 is still a grey.
        {{0.96, 0.9, 0.9, 1}, "White"},
        // Not above the limits.
        {{0.6, 0.6, 0.6, 1}, "Dark grey"},
        {{0.95, 0.95, 0.95, 1}, "Light grey"},
        {{1, 0, 0, 1}, "Red"},
        {{0.5, 0, 0, 1}, "Dark Red"},
        {{1, 0.5, 0.5, 1}, "Light Red"},
        {{1, 0.5, 0, 1}, "Orange"},
        {{0.5, 0.25, 0, 1}, "Dark Brown"},
        {{1, 0.75, 0.5, 1}, "Light Orange"},
        {{0.59, 0.5, 0.46, 1}, "Light Brown"},
        {{0, 0, 1, 1}, "Blue"},
        {{1, 0, 1, 1}, "Pink"},
        {{0.5, 0, 1, 1}, "Purple"},
        {{0, 1, 1, 1}, "Cyan"},
        {{0, 1, 0, 1}, "Green"},
        {{1, 1, 0, 1}, "Yellow"},
        // A spread of exactly 0.08 is a colour.
        {{0.08, 0, 0, 1}, "Dark Red"},
        // Alpha plays no part.
        {{1, 0, 0, 0}, "Red"},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parlor::colorName(c.color), QString::fromUtf8(c.name));
    }
}

TEST(ColorNames, HueBoundariesFallOnTheNextName)
{
    // Hues of exactly 15, 40, 65 and 345 degrees, built from the sector formulas.
    const Named cases[] = {
        {{1, 0.25, 0, 1}, "Orange"}, // 15
        {{1, 2.0 / 3.0, 0, 1}, "Yellow"}, // 40
        {{1 - 65.0 / 60 + 1, 1, 0, 1}, "Green"}, // 65
        {{1, 0, 0.25, 1}, "Red"}, // 345
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parlor::colorName(c.color), QString::fromUtf8(c.name));
    }
    EXPECT_DOUBLE_EQ(Parlor::hueDegrees({1, 0.25, 0, 1}), 15);
    EXPECT_DOUBLE_EQ(Parlor::hueDegrees({1, 2.0 / 3.0, 0, 1}), 40);
    EXPECT_DOUBLE_EQ(Parlor::hueDegrees({1 - 65.0 / 60 + 1, 1, 0, 1}), 65);
    EXPECT_DOUBLE_EQ(Parlor::hueDegrees({1, 0, 0.25, 1}), 345);
}

TEST(ColorNames, HueFollowsTheHsvModel)
{
    const struct {
        RGBAColor color;
        double hue;
    } cases[] = {
        {{1, 0, 0, 1}, 0},
        {{1, 0.5, 0, 1}, 30},
        {{1, 1, 0, 1}, 60},
        {{0, 1, 0, 1}, 120},
        {{0, 1, 1, 1}, 180},
        {{0, 0, 1, 1}, 240},
        {{0.5, 0, 1, 1}, 270},
        {{1, 0, 1, 1}, 300},
        // No spread: 0.
        {{0.3, 0.3, 0.3, 1}, 0},
        // Red and blue tie at the top: red wins, the hue wraps below zero to 300.
        {{1, 0, 1, 0.5}, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        EXPECT_NEAR(Parlor::hueDegrees(c.color), c.hue, 1e-9);
    }
    // (0.59, 0.5, 0.46) has a spread of 0.13 and red largest: 60 × 0.04 / 0.13 ≈ 18.46.
    EXPECT_NEAR(Parlor::hueDegrees({0.59, 0.5, 0.46, 1}), 18.46, 0.01);
}

TEST(ColorNames, EveryPaletteColourHasAName)
{
    for (const RGBAColor& color : RGBAColor::swatches())
        EXPECT_FALSE(Parlor::colorName(color).isEmpty());
}

} // namespace

/*
 * Checks the DesignSystem's style constants and value functions: integer metrics, motion presets,
 * the spring model, font styles and how they scale with text size, and the bundled symbol icons.
 * All tests are plain TEST cases with no QML engine. Only the text-size test builds a
 * DisplaySettings and a TypographyObject, to see that a scale change reaches the QML-facing fonts
 * with a single changed signal.
 */
#include "DesignSystem/Quick/DisplaySettings.h"
#include "DesignSystem/Quick/TypographyObject.h"
#include "DesignSystem/Style/Metrics.h"
#include "DesignSystem/Style/Motion.h"
#include "DesignSystem/Style/Symbols.h"
#include "DesignSystem/Style/Typography.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <type_traits>

using namespace DesignSystem;

TEST(Metrics, KeepsTheIntegerSizesIntegerAndTheOverlapNegative)
{
    // static_assert runs at compile time, so changing one of these constants away from const int
    // breaks the build rather than a test.
    static_assert(std::is_same_v<decltype(Metrics::faceCount), const int>);
    static_assert(std::is_same_v<decltype(Metrics::feedMediaPixels), const int>);
    static_assert(std::is_same_v<decltype(Metrics::thumbnailPixels), const int>);
    EXPECT_EQ(Metrics::faceOverlap, -10);
    EXPECT_EQ(Metrics::feedMediaPixels, 1200);
    EXPECT_EQ(Metrics::thumbnailPixels, 420);
    // The message view's symbol size, in double precision.
    EXPECT_DOUBLE_EQ(0.7 * Metrics::placeholderIconSize, 39.2);
}

TEST(Motion, StandardAnimationIsNoneWithReduceMotionAndFadeStillAnimates)
{
    // With reduce motion there is no standard animation at all. fade still animates under reduce
    // motion, only for 0.18 s instead of 0.3 s.
    EXPECT_FALSE(Motion::standardAnimation(true).has_value());
    const std::optional<Animation> standard = Motion::standardAnimation(false);
    ASSERT_TRUE(standard.has_value());
    EXPECT_EQ(standard->curve, Animation::Curve::Spring);
    EXPECT_EQ(standard->spring, (Spring{0.3, 0.85, 0}));

    EXPECT_EQ(Motion::fade(true), (Animation{Animation::Curve::EaseInOut, 0.18, {}}));
    EXPECT_EQ(Motion::fade(false), (Animation{Animation::Curve::EaseInOut, 0.3, {}}));
    EXPECT_EQ(Motion::quick, 0.18);
    EXPECT_EQ(Motion::standard, 0.3);
}

TEST(Spring, StartsWhereItIsAndComesToRestAtTheTarget)
{
    struct Case {
        Spring spring;
        bool overshoots;
    };
    // Damping fractions below 1 are expected to overshoot; fractions of 1 and above are not.
    const Case cases[] = {
        {Spring{0.18, 0.5, 0}, true},
        {Spring{0.3, 0.85, 0}, true},
        {Spring{0.3, 1.0, 0}, false},
        {Spring{0.3, 1.6, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spring.dampingFraction);
        // With second argument 0, the state at time 0 is exactly the start value 1 with zero
        // velocity.
        const Spring::State start = c.spring.at(1, 0, 0.94, 0);
        EXPECT_DOUBLE_EQ(start.value, 1);
        EXPECT_NEAR(start.velocity, 0, 1e-12);

        double lowest = 1;
        // Samples 3 s in 1 ms steps for the lowest value. Overshooting means dipping more than
        // 1e-4 below the target 0.94, while a non-overshooting spring may fall below it only by
        // rounding.
        for (double t = 0; t < 3; t += 0.001)
            lowest = std::min(lowest, c.spring.at(1, 0, 0.94, t).value);
        if (c.overshoots)
            EXPECT_LT(lowest, 0.94 - 1e-4);
        else
            EXPECT_GE(lowest, 0.94 - 1e-9);
        // Every case is at rest on the target by 3 s.
        EXPECT_TRUE(Spring::isSettled(c.spring.at(1, 0, 0.94, 3), 0.94));

        // The reported velocity is the motion's own.
        const double h = 1e-6;
        // A central difference (f(0.1+h) - f(0.1-h)) / 2h with h = 1e-6 approximates the slope at
        // 0.1 s. The nonzero second argument makes the start of the motion non-trivial.
        const double slope = (c.spring.at(1, 2, 0.94, 0.1 + h).value - c.spring.at(1, 2, 0.94, 0.1 - h).value) / (2 * h);
        EXPECT_NEAR(c.spring.at(1, 2, 0.94, 0.1).velocity, slope, 1e-4);
    }
    // A spring of one response completes one undamped swing in that time.
    EXPECT_NEAR(Spring({0.3, 0, 0}).at(1, 0, 0, 0.3).value, 1, 1e-9);
}

TEST(Typography, UsesTheRoundedDesignOnlyForTitlesAndHeadline)
{
    using TS = FontStyle::TextStyle;
    using D = FontStyle::Design;
    using W = FontStyle::Weight;
    struct Case {
        const char* name;
        FontStyle style;
        TS textStyle;
        D design;
        W weight;
    };
    // heroTitle takes an explicit size and so uses the Fixed text style, which has no system size.
    const Case cases[] = {
        {"largeTitle", Typography::largeTitle(), TS::LargeTitle, D::Rounded, W::Heavy},
        {"title", Typography::title(), TS::Title2, D::Rounded, W::Bold},
        {"headline", Typography::headline(), TS::Headline, D::Rounded, W::Semibold},
        {"body", Typography::body(), TS::Body, D::Default, W::Default},
        {"callout", Typography::callout(), TS::Callout, D::Default, W::Default},
        {"caption", Typography::caption(), TS::Caption, D::Default, W::Default},
        {"heroTitle", Typography::heroTitle(52), TS::Fixed, D::Rounded, W::Heavy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.textStyle, c.textStyle);
        EXPECT_EQ(c.style.design, c.design);
        EXPECT_EQ(c.style.weight, c.weight);
        const QFont font = c.style.font();
        // Only styles with the rounded design list the rounded family among their font families.
        EXPECT_EQ(font.families().contains(Typography::roundedFamily()), c.design == D::Rounded);
    }
}

TEST(Typography, TextStylesFollowTheTextSizeAndTheHeroTitleDoesNot)
{
    // body is 17 points at scale 1 and 17 * 1.5 = 25.5 at 1.5. The hero title stays at 52 even at
    // scale 2.
    EXPECT_EQ(Typography::body().pointSize(1), 17);
    EXPECT_EQ(Typography::body().pointSize(1.5), 25.5);
    EXPECT_EQ(Typography::title().pointSize(1), 22);
    EXPECT_EQ(Typography::heroTitle(52).pointSize(2), 52);
    EXPECT_FALSE(Typography::heroTitle(52).scalesWithTextSize());
    EXPECT_EQ(Typography::headline().qtWeight(), QFont::DemiBold);
    EXPECT_EQ(Typography::body().qtWeight(), QFont::Normal);

    DisplaySettings settings;
    TypographyObject typography(&settings);
    QSignalSpy changed(&typography, &TypographyObject::changed);
    EXPECT_EQ(typography.body().pixelSize(), 17);
    // The TypographyObject reads the scale from settings: body's pixel size goes from 17 to 34,
    // the hero title stays 52, and exactly one changed signal fires.
    settings.setTextScale(2);
    EXPECT_EQ(typography.body().pixelSize(), 34);
    EXPECT_EQ(typography.heroTitle(52).pixelSize(), 52);
    EXPECT_EQ(changed.count(), 1);
}

TEST(Symbols, EveryNamedSymbolHasABundledIcon)
{
    // The icons are compiled into the module's resources.
    for (const QString& name : Symbols::names()) {
        const std::optional<QString> path = Symbols::resourcePath(name);
        ASSERT_TRUE(path.has_value()) << name.toStdString();
        EXPECT_TRUE(QFile::exists(*path)) << path->toStdString();
    }
    // Names outside the symbol list get no resource path, including names with relative path
    // segments.
    EXPECT_FALSE(Symbols::resourcePath(QStringLiteral("../../etc/passwd")).has_value());
    EXPECT_FALSE(Symbols::resourcePath(QStringLiteral("no.such.symbol")).has_value());
}

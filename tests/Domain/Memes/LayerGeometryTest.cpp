/*
 * Checks the pure geometry behind moving, resizing and turning a layer on a picture: how a
 * transform takes a drag, a pinch or a twist, how angles settle onto quarter turns, how a proposed
 * centre snaps to the picture's centre, and how a corner handle turns into a scale and rotation
 * and is kept inside its bounds. Each test is a table of inputs and the exact or near result
 * expected, so any change to a limit, a dead zone or a snapping margin shows up as a failing row.
 */
#include "Domain/Memes/CornerDrag.h"
#include "Domain/Memes/LayerGuides.h"
#include "Domain/Memes/LayerTransform.h"
#include "tests/Domain/Memes/JsonTesting.h"

#include <cmath>
#include <limits>
#include <numbers>

using namespace Domain;

namespace {
// Converts degrees to radians so angle cases can be written in degrees; 20 * degree is about
// 0.349.
constexpr double degree = std::numbers::pi / 180;
// NaN and infinity feed the rows that expect a value that is not finite to be ignored or clamped.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(LayerTransform, ApplyingKeepsCentreOnPictureAndWidthInRange)
{
    // Centre (0.9, 0.5), width 0.5, no rotation, in the same field order as the centerX, centerY,
    // width and rotation checks below.
    const LayerTransform start{0.9, 0.5, 0.5, 0};
    // Each row is a move, a scale factor and a turn. The rows expect 0.9 + 0.3 to clamp to 1, 0.5
    // - 0.7 to clamp to 0, 0.5 × 10 to stop at 1.5 and 0.5 × 0.01 to be raised to 0.08. A NaN,
    // zero, negative or infinite argument leaves its value unchanged.
    const struct {
        double dx, dy, scale, rotation;
        LayerTransform expected;
    } cases[] = {
        {0.3, 0, 1, 0, {1, 0.5, 0.5, 0}},
        {notANumber, 0, 1, 0, {0.9, 0.5, 0.5, 0}},
        {0, -0.7, 1, 0, {0.9, 0, 0.5, 0}},
        {0, 0, 10, 0, {0.9, 0.5, 1.5, 0}},
        {0, 0, 0.01, 0, {0.9, 0.5, 0.08, 0}},
        {0, 0, 0, 0, {0.9, 0.5, 0.5, 0}},
        {0, 0, -2, 0, {0.9, 0.5, 0.5, 0}},
        {0, 0, infinity, 0, {0.9, 0.5, 0.5, 0}},
        {0, 0, 1, 0.25, {0.9, 0.5, 0.5, 0.25}},
        {0, 0, 1, infinity, {0.9, 0.5, 0.5, 0}},
    };
    // Fields are compared within 1e-12 because scaling and adding can round.
    for (const auto& c : cases) {
        const LayerTransform result = start.applying(c.dx, c.dy, c.scale, c.rotation);
        EXPECT_NEAR(result.centerX, c.expected.centerX, 1e-12);
        EXPECT_NEAR(result.centerY, c.expected.centerY, 1e-12);
        EXPECT_NEAR(result.width, c.expected.width, 1e-12);
        EXPECT_NEAR(result.rotation, c.expected.rotation, 1e-12);
    }
}

TEST(LayerTransform, ResizingTurnsPastTheDeadZoneAndSettles)
{
    // Each row is a starting rotation, a twist made while resizing, and the rotation expected. A
    // 5° twist changes nothing, while ±20° from 0 gives ±12°. From 3°, the ignored twist leaves
    // 3°, which then settles to 0. A 93° twist lands exactly on a quarter.
    const struct {
        double from, twist, expected;
    } cases[] = {
        {20 * degree, 5 * degree, 20 * degree},
        {3 * degree, 5 * degree, 0},
        {0, 20 * degree, 12 * degree},
        {0, 93 * degree, std::numbers::pi / 2},
        {0, -20 * degree, -12 * degree},
    };
    for (const auto& c : cases) {
        // A scale factor of 1 keeps the width, so only the rotation is under test. The next check
        // requires angle() to give bit-for-bit the same result that resized() stores.
        const LayerTransform resized = LayerTransform{0.5, 0.5, 0.5, c.from}.resized(1, c.twist);
        EXPECT_NEAR(resized.rotation, c.expected, 1e-12) << c.from / degree << " + " << c.twist / degree;
        EXPECT_EQ(LayerTransform::angle(c.from, c.twist), resized.rotation);
    }
    EXPECT_EQ(LayerTransform::angle(0, 93 * degree), std::numbers::pi / 2); // exactly
    // Doubling from a centre outside the picture clamps the centre to (1, 0) and takes the width
    // from 0.5 to 1.0.
    EXPECT_EQ((LayerTransform{1.4, -0.2, 0.5, 0}.resized(2, 0)), (LayerTransform{1, 0, 1.0, 0}));
}

TEST(LayerAngle, QuartersAndStraightness)
{
    // 83° is left alone, but 84.5° becomes exactly π/2 and -3° exactly 0, so only angles within a
    // few degrees of a quarter settle onto it.
    EXPECT_NEAR(LayerAngle::settled(83 * degree), 83 * degree, 1e-12);
    EXPECT_EQ(LayerAngle::settled(84.5 * degree), std::numbers::pi / 2);
    EXPECT_EQ(LayerAngle::settled(-3 * degree), 0);
    // Exactly 45° rounds away from zero on both signs. NaN gives 0.
    EXPECT_EQ(LayerAngle::nearestQuarter(std::numbers::pi / 4), std::numbers::pi / 2);
    EXPECT_EQ(LayerAngle::nearestQuarter(-std::numbers::pi / 4), -std::numbers::pi / 2);
    EXPECT_EQ(LayerAngle::nearestQuarter(notANumber), 0);
    // The straightness margin lies between 0.0009 and 0.0011 radians off a quarter, and infinity
    // never counts as straight.
    EXPECT_TRUE(LayerAngle::isStraight(std::numbers::pi / 2 + 0.0009));
    EXPECT_FALSE(LayerAngle::isStraight(std::numbers::pi / 2 + 0.0011));
    EXPECT_FALSE(LayerAngle::isStraight(infinity));
    EXPECT_EQ(LayerAngle::turn(notANumber), 0);
    EXPECT_EQ(LayerAngle::turn(LayerAngle::wobble), 0);
    // Straightening snaps 88° to π/2 and leaves the centre and width as they were.
    EXPECT_EQ((LayerTransform{0.2, 0.3, 0.4, 88 * degree}.straightened()),
              (LayerTransform{0.2, 0.3, 0.4, std::numbers::pi / 2}));
}

TEST(LayerGuides, SnapsEachAxisOnItsOwn)
{
    const QRectF picture(10, 20, 200, 100); // centre (110, 70)
    // Each row is a proposed centre, the point expected after snapping, and a flag for each axis.
    // Along x, 8 units from the centre's 110 snaps but 8.5 does not. Along y, 7 units from 70
    // snaps, and each axis decides independently.
    const struct {
        QPointF proposed;
        LayerGuides expected;
    } cases[] = {
        {{118, 40}, {{110, 40}, true, false}},
        {{118.5, 40}, {{118.5, 40}, false, false}},
        {{50, 63}, {{50, 70}, false, true}},
        {{102, 78}, {{110, 70}, true, true}},
    };
    // The proposed point is printed so a failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(LayerGuides::snapping(c.proposed, picture), c.expected) << c.proposed.x() << "," << c.proposed.y();
}

TEST(CornerDrag, ScaleAndRotationFromTheHandle)
{
    // Centre of the layer; the handle's distance from it gives the scale and its direction gives
    // the rotation.
    const QPointF c(50, 50);
    // A start only 0.5 from the centre is too close to measure, and a width of 0 cannot scale;
    // both give the neutral drag of scale 1 and rotation 0.
    EXPECT_EQ(CornerDrag::dragging(c, {50.5, 50}, {200, 200}, 0.5), (CornerDrag{1, 0}));
    EXPECT_EQ(CornerDrag::dragging(c, {150, 50}, {250, 50}, 0), (CornerDrag{1, 0}));

    // Scale is new width over old: 100 → 200 doubles 0.5 to 1.0, giving 2. From width 1.0, the
    // doubled 2.0 stops at 1.5, giving 1.5. Shrinking 100 → 1 makes 0.005, which is raised to
    // 0.08, giving 0.16.
    const struct {
        QPointF start, current;
        double width, scale, rotation;
    } cases[] = {
        {{150, 50}, {250, 50}, 0.5, 2, 0},
        {{150, 50}, {250, 50}, 1.0, 1.5, 0},
        {{150, 50}, {50, 150}, 0.5, 1, std::numbers::pi / 2},
        {{150, 50}, {51, 50}, 0.5, 0.16, 0},
        // From just below the left to just above it: the short way round, not almost a full turn.
        {{-50, 50.001}, {-50, 49.999}, 0.5, 1, 0},
    };
    // Rotation is compared more loosely because the last row turns by about 2e-5 radians rather
    // than exactly 0.
    for (const auto& k : cases) {
        const CornerDrag drag = CornerDrag::dragging(c, k.start, k.current, k.width);
        EXPECT_NEAR(drag.scale, k.scale, 1e-9);
        EXPECT_NEAR(drag.rotation, k.rotation, 1e-4);
    }
}

TEST(CornerDrag, HandleStaysInsideTheInsetBounds)
{
    // 100 × 100 bounds with an inset of 5 keep the handle within 5 to 95 on each axis.
    const QRectF bounds(0, 0, 100, 100);
    // Unturned, the handle is centre plus offset: (50 + 20, 50 + 10).
    EXPECT_EQ(CornerDrag::handlePosition({50, 50}, {20, 10}, 0, bounds, 5), QPointF(70, 60));
    // A quarter turn rotates the offset (20, 10) to (-10, 20), which puts the handle at (40, 70).
    const QPointF turned = CornerDrag::handlePosition({50, 50}, {20, 10}, std::numbers::pi / 2, bounds, 5);
    EXPECT_NEAR(turned.x(), 40, 1e-9);
    EXPECT_NEAR(turned.y(), 70, 1e-9);
    // (90 + 30, 20 - 30) = (120, -10) is clamped to (95, 5).
    EXPECT_EQ(CornerDrag::handlePosition({90, 20}, {30, -30}, 0, bounds, 5), QPointF(95, 5));
    // An inset larger than half the bounds: the upper limit wins.
    EXPECT_EQ(CornerDrag::handlePosition({50, 50}, {0, 0}, 0, QRectF(0, 0, 10, 10), 8), QPointF(2, 2));
}

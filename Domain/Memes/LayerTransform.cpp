/*
 * Implements angle snapping for layer rotation, along with the layer transform's edits, repairs,
 * JSON form and hash. The helpers below hold centres to 0...1 and widths to narrowest...widest,
 * and a non-finite input to an edit leaves that value unchanged. A rotation gesture goes through
 * turn, which removes a dead zone of wobble, and then settled, which snaps to the nearest quarter
 * turn within pull.
 */
#include "Domain/Memes/LayerTransform.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <QHashFunctions>
#include <cmath>
#include <numbers>

namespace Domain {

using namespace Support::Json;

namespace {
constexpr double quarterTurn = std::numbers::pi / 2;

double clampedUnit(double value)
{
    if (value <= 0)
        return 0;
    if (value > 1)
        return 1;
    return value;
}

double scaledWidth(double width, double factor)
{
    // A non-positive or non-finite factor leaves the width unscaled, but it is still clamped.
    if (factor > 0 && std::isfinite(factor))
        width *= factor;
    if (width <= LayerTransform::narrowest)
        return LayerTransform::narrowest;
    if (width > LayerTransform::widest)
        return LayerTransform::widest;
    return width;
}
} // namespace

double LayerAngle::nearestQuarter(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    // Rounds to the nearest multiple of pi/2: 1.7 rad is about 1.08 quarter turns and becomes
    // pi/2.
    return std::round(angle / quarterTurn) * quarterTurn;
}

double LayerAngle::settled(double angle)
{
    const double quarter = nearestQuarter(angle);
    // Snaps only within pull of that quarter; otherwise the angle stays as it is.
    return std::abs(angle - quarter) <= pull ? quarter : angle;
}

bool LayerAngle::isStraight(double angle)
{
    if (!std::isfinite(angle))
        return false;
    // A tolerance is used instead of equality because sums of floating-point angles do not land
    // exactly on multiples of pi/2.
    return std::abs(angle - nearestQuarter(angle)) < 0.001;
}

double LayerAngle::turn(double twist)
{
    // A twist within wobble counts as none; beyond it the dead zone is subtracted, so the turn
    // grows from zero instead of jumping by wobble.
    if (!std::isfinite(twist) || std::abs(twist) <= wobble)
        return 0;
    return twist > 0 ? twist - wobble : twist + wobble;
}

LayerTransform LayerTransform::applying(double dx, double dy, double scale, double turn) const
{
    // Unlike resized, this adds the turn as given, with no dead zone and no snapping.
    return LayerTransform{clampedUnit(std::isfinite(dx) ? centerX + dx : centerX),
                          clampedUnit(std::isfinite(dy) ? centerY + dy : centerY), scaledWidth(width, scale),
                          std::isfinite(turn) ? rotation + turn : rotation};
}

LayerTransform LayerTransform::resized(double scale, double twist) const
{
    // The existing centre is clamped too, so a stored centre outside 0...1 is pulled back.
    return LayerTransform{clampedUnit(centerX), clampedUnit(centerY), scaledWidth(width, scale),
                          angle(rotation, twist)};
}

double LayerTransform::angle(double start, double twist)
{
    return LayerAngle::settled(start + LayerAngle::turn(twist));
}

LayerTransform LayerTransform::straightened() const
{
    return LayerTransform{centerX, centerY, width, LayerAngle::nearestQuarter(rotation)};
}

LayerTransform LayerTransform::finite(const LayerTransform& fallback) const
{
    // NaN takes the fallback and an infinity takes the nearer limit; finite values pass through
    // even when they lie outside the range.
    const auto limited = [](double value, double low, double high, double otherwise) {
        if (std::isnan(value))
            return otherwise;
        if (std::isinf(value))
            return value < 0 ? low : high;
        return value;
    };
    return LayerTransform{limited(centerX, 0, 1, fallback.centerX), limited(centerY, 0, 1, fallback.centerY),
                          limited(width, narrowest, widest, fallback.width),
                          std::isfinite(rotation) ? rotation : fallback.rotation};
}

QJsonObject LayerTransform::toJson() const
{
    return QJsonObject{{"centerX", number(centerX, "centerX")},
                       {"centerY", number(centerY, "centerY")},
                       {"width", number(width, "width")},
                       {"rotation", number(rotation, "rotation")}};
}

LayerTransform LayerTransform::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // Values are taken as stored, without the clamping that the edits apply.
    return LayerTransform{required<double>(o, "centerX"), required<double>(o, "centerY"),
                          required<double>(o, "width"), required<double>(o, "rotation")};
}

size_t qHash(const LayerTransform& t, size_t seed)
{
    // Combines the four fields with the seed, in order.
    return qHashMulti(seed, t.centerX, t.centerY, t.width, t.rotation);
}

} // namespace Domain

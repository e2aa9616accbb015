#pragma once

#include <QJsonObject>

namespace Domain {

// Rules about rotation angles in radians: a twist's dead zone and snapping to quarter turns.
struct LayerAngle {
    // 8 degrees: a twist rotates nothing until it passes this.
    static constexpr double wobble = 0.13962634015954636;
    // 6 degrees: how close a rotation must be to a quarter turn to snap to it.
    static constexpr double pull = 0.10471975511965977;

    // The nearest multiple of a quarter turn, halves away from zero; 0 for an angle that is not finite.
    static double nearestQuarter(double angle);
    static double settled(double angle);
    static bool isStraight(double angle);
    // The rotation a raw twist produces: nothing inside the dead zone, then 8 degrees behind the fingers.
    static double turn(double twist);
};

// Where a free layer sits: its centre as fractions of the picture's width and height (0 at the left and top
// edges), its width as a fraction of the picture's width, its rotation in radians. The picture is the
// background's rectangle, without the band of the band layouts.
struct LayerTransform {
    double centerX = 0;
    double centerY = 0;
    double width = 0;
    double rotation = 0;

    // The widths the gesture operations hold a layer in. The constructor and the reader do not clamp.
    static constexpr double narrowest = 0.08;
    static constexpr double widest = 1.5;

    // Moves, scales and turns; the centre stays on the picture and the width within narrowest...widest.
    // Factors and shifts that are not finite (or a factor that is not positive) change nothing.
    LayerTransform applying(double dx, double dy, double scale, double rotation) const;
    // A pinch and twist: the rotation is the start plus the twist past its dead zone, settled.
    LayerTransform resized(double scale, double twist) const;
    static double angle(double start, double twist);
    LayerTransform straightened() const;
    bool isStraight() const { return LayerAngle::isStraight(rotation); }

    // The transform with each field that is not finite replaced, so that no such geometry is ever stored: an
    // infinite centre takes the nearer edge (0 or 1), an infinite width the nearer limit (narrowest or widest);
    // a field that is not a number, and an infinite rotation, take the field of `fallback`.
    LayerTransform finite(const LayerTransform& fallback) const;

    QJsonObject toJson() const;
    static LayerTransform fromJson(const QJsonValue& value);

    bool operator==(const LayerTransform&) const = default;
};

size_t qHash(const LayerTransform& transform, size_t seed = 0);

} // namespace Domain

#pragma once

#include "DesignSystem/Colors/OKLCH.h"

#include <QColor>

namespace DesignSystem {

// A colour that follows the appearance: one perceptual value for the light look, one for the dark look.
// It is converted each time it is resolved, so a change of appearance shows without rebuilding anything.
struct DynamicColor {
    OKLCH light;
    OKLCH dark;
    double opacity = 1;

    DynamicColor(OKLCH light, OKLCH dark, double opacity = 1) : light(light), dark(dark), opacity(opacity) {}

    // The same colour in both appearances, fully opaque.
    static DynamicColor fixed(OKLCH colour) { return DynamicColor(colour, colour, 1); }

    // The dark value only for the dark appearance; the light one for light and for an unspecified appearance.
    QColor resolve(bool dark) const;

    bool operator==(const DynamicColor&) const = default;
};

QColor toQColor(const OKLCH::RGB& rgb, double opacity = 1);

} // namespace DesignSystem

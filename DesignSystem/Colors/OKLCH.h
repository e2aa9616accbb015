#pragma once

#include <QHashFunctions>

namespace DesignSystem {

// A perceptual colour: lightness 0 to 1, chroma 0 and up, hue in degrees.
struct OKLCH {
    double l = 0;
    double c = 0;
    double h = 0;

    // Gamma-encoded sRGB components, each already clipped to 0...1.
    struct RGB {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const RGB&) const = default;
    };

    // OKLab to linear sRGB, then the sRGB transfer function; out-of-gamut channels are clipped one by one.
    RGB sRGB() const;

    bool operator==(const OKLCH&) const = default;
};

size_t qHash(const OKLCH& colour, size_t seed = 0) noexcept;
size_t qHash(const OKLCH::RGB& colour, size_t seed = 0) noexcept;

} // namespace DesignSystem

/*
 * Converts OKLCH to gamma-encoded sRGB. Hue and chroma become OKLab a and b, and a matrix gives
 * cube-root LMS values. Cubing and a second matrix give linear sRGB, and each channel is then
 * encoded and clipped.
 */
#include "DesignSystem/Colors/OKLCH.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DesignSystem {

namespace {

double encode(double x)
{
    // Negative values take the linear branch too, and are clipped afterwards.
    const double encoded = x > 0.0031308 ? 1.055 * std::pow(x, 1.0 / 2.4) - 0.055 : 12.92 * x;
    return std::clamp(encoded, 0.0, 1.0);
}

} // namespace

OKLCH::RGB OKLCH::sRGB() const
{
    // Hue in radians: hue 0 gives a = c and b = 0, hue 90 gives a ≈ 0 and b = c.
    const double hr = h * std::numbers::pi / 180.0;
    const double a = c * std::cos(hr);
    const double b = c * std::sin(hr);

    const double lp = l + 0.3963377774 * a + 0.2158037573 * b;
    const double mp = l - 0.1055613458 * a - 0.0638541728 * b;
    const double sp = l - 0.0894841775 * a - 1.2914855480 * b;

    const double l3 = lp * lp * lp;
    const double m3 = mp * mp * mp;
    const double s3 = sp * sp * sp;

    const double red = 4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3;
    const double green = -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3;
    const double blue = -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3;

    return RGB{encode(red), encode(green), encode(blue)};
}

// Hashes the same three members the defaulted equality compares.
size_t qHash(const OKLCH& colour, size_t seed) noexcept
{
    return qHashMulti(seed, colour.l, colour.c, colour.h);
}

size_t qHash(const OKLCH::RGB& colour, size_t seed) noexcept
{
    return qHashMulti(seed, colour.red, colour.green, colour.blue);
}

} // namespace DesignSystem

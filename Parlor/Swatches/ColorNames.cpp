/*
 * Names a colour in two ways. If its channels are close enough to be a grey, it is named by
 * brightness. Otherwise its HSV hue is computed, mapped to a base name, and qualified as Light or
 * Dark from its weakest and strongest channels.
 */
#include "Parlor/Swatches/ColorNames.h"

#include "Support/Localization.h"

#include <algorithm>
#include <cmath>

namespace Parlor {

namespace {

// Below this spread between the strongest and the weakest component a colour is a grey.
constexpr double greySpread = 0.08;

QString hueName(double hue, double strongest)
{
    using Support::Localization::text;
    if (hue < 15 || hue >= 345)
        return text("Red");
    // Hues from 15 up to 40 are Orange when the strongest channel reaches 0.6, and Brown below
    // that.
    if (hue < 40)
        return strongest >= 0.6 ? text("Orange") : text("Brown");
    if (hue < 65)
        return text("Yellow");
    if (hue < 165)
        return text("Green");
    if (hue < 200)
        return text("Cyan");
    if (hue < 250)
        return text("Blue");
    if (hue < 290)
        return text("Purple");
    return text("Pink");
}

} // namespace

double hueDegrees(const Domain::RGBAColor& color)
{
    const double r = color.red;
    const double g = color.green;
    const double b = color.blue;
    const double strongest = std::max({r, g, b});
    const double weakest = std::min({r, g, b});
    const double spread = strongest - weakest;
    // Equal channels, or a NaN spread, give no hue, and 0 is returned.
    if (!(spread > 0))
        return 0;
    double sector = 0;
    // Ties go to red, then green.
    if (strongest == r)
        sector = std::fmod((g - b) / spread, 6.0);
    else if (strongest == g)
        sector = (b - r) / spread + 2;
    else
        sector = (r - g) / spread + 4;
    // Each sector spans 60 degrees. For red 1, green 0, blue 0.5: the spread is 1, the sector is
    // fmod(-0.5, 6) = -0.5, which gives -30 degrees, wrapped to 330.
    double degrees = sector * 60;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

QString colorName(const Domain::RGBAColor& color)
{
    using Support::Localization::text;
    const double strongest = std::max({color.red, color.green, color.blue});
    const double weakest = std::min({color.red, color.green, color.blue});
    // For example, 0.5, 0.52, 0.55 has a spread of 0.05 and is Dark grey, since 0.55 is not above
    // 0.6.
    if (strongest - weakest < greySpread) {
        if (strongest > 0.95)
            return text("White");
        if (strongest < 0.05)
            return text("Black");
        if (strongest > 0.6)
            return text("Light grey");
        return text("Dark grey");
    }
    const QString base = hueName(hueDegrees(color), strongest);
    // A weakest channel above 0.45 gives Light, which is checked before Dark. For example, 1, 0.5,
    // 0.5 is Light Red.
    if (weakest > 0.45)
        return text("Light %1", base);
    if (strongest < 0.6)
        return text("Dark %1", base);
    return base;
}

} // namespace Parlor

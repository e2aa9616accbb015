/*
 * Resolving picks the light or dark OKLCH value, converts it to clipped sRGB, and wraps it with
 * the opacity as a QColor.
 */
#include "DesignSystem/Colors/DynamicColor.h"

namespace DesignSystem {

QColor toQColor(const OKLCH::RGB& rgb, double opacity)
{
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue), float(opacity));
}

QColor DynamicColor::resolve(bool dark) const
{
    return toQColor((dark ? this->dark : light).sRGB(), opacity);
}

} // namespace DesignSystem

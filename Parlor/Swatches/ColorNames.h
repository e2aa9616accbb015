#pragma once

#include "Domain/Memes/RGBAColor.h"

#include <QString>

namespace Parlor {

// The spoken name of a caption colour, from its red, green and blue (alpha is ignored): "White", "Black",
// "Light grey", "Dark grey", or a hue name such as "Red", "Light Orange" or "Dark Brown". Localized.
QString colorName(const Domain::RGBAColor& color);

// The colour's hue in the HSV model, in degrees from 0 up to 360 (not included); 0 for a grey.
double hueDegrees(const Domain::RGBAColor& color);

} // namespace Parlor

#pragma once

#include "Domain/Memes/MemeStyle.h"

#include <QImage>
#include <optional>

namespace Rendering::EffectFilter {

// Applies a document's picture effect on the CPU. The filters work on gamma-encoded sRGB values (what the
// picture stores), not in linear light, and keep each pixel's alpha. Parameters that depend on size grow with
// the picture's larger side, so an effect looks alike at every output size:
// - deepFried: saturation 2.8, contrast 1.7, brightness +0.06, then luminance sharpening (amount 2, radius
//   maxSide / 300), then posterizing to 9 levels per channel;
// - noir: Rec. 709 luminance with an S-shaped contrast curve (R = G = B);
// - vintage: sepia at 85 %, then a vignette (intensity 1.1, radius maxSide × 0.5);
// - comic: posterized colours, halftone dots in the shadows and dark edge lines;
// - pixel: blocks of max(2, maxSide / 48) pixels anchored at the bottom-left corner, each the average of its
//   pixels;
// - inverted: each colour channel becomes 1 − value.
// Without an effect, or when the picture cannot be processed, the very same picture comes back.
QImage apply(std::optional<Domain::MemeEffect> effect, const QImage& picture);

} // namespace Rendering::EffectFilter

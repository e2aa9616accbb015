#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Domain {

// How captions sit on the picture.
enum class MemeStyle { freeform, topAndBottom, topOnly, bottomOnly };

inline constexpr std::array<MemeStyle, 4> allMemeStyles{MemeStyle::freeform, MemeStyle::topAndBottom,
                                                         MemeStyle::topOnly, MemeStyle::bottomOnly};
QString rawValue(MemeStyle style);
std::optional<MemeStyle> memeStyleFromRawValue(QStringView text);

// The top-only and bottom-only layouts add a band of their own for the caption.
inline bool hasBand(MemeStyle style)
{
    return style == MemeStyle::topOnly || style == MemeStyle::bottomOnly;
}

// The picture effect applied to the finished meme.
enum class MemeEffect { deepFried, noir, vintage, comic, pixel, inverted };

inline constexpr std::array<MemeEffect, 6> allMemeEffects{MemeEffect::deepFried, MemeEffect::noir,
                                                           MemeEffect::vintage,   MemeEffect::comic,
                                                           MemeEffect::pixel,     MemeEffect::inverted};
QString rawValue(MemeEffect effect);
std::optional<MemeEffect> memeEffectFromRawValue(QStringView text);
// User-facing, translated.
QString title(MemeEffect effect);
QString emoji(MemeEffect effect);

} // namespace Domain

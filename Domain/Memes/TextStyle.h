#pragma once

#include "Domain/Memes/MemeFont.h"
#include "Domain/Memes/RGBAColor.h"

#include <array>

namespace Domain {

enum class CaptionAlignment { leading, center, trailing };

inline constexpr std::array<CaptionAlignment, 3> allCaptionAlignments{
    CaptionAlignment::leading, CaptionAlignment::center, CaptionAlignment::trailing};
QString rawValue(CaptionAlignment alignment);
std::optional<CaptionAlignment> captionAlignmentFromRawValue(QStringView text);

// How a caption is drawn. `size` is a fraction of the picture's width.
struct TextStyle {
    MemeFont font;
    double size = 0;
    RGBAColor fill;
    std::optional<RGBAColor> outline;
    CaptionAlignment alignment = CaptionAlignment::center;
    bool allCaps = false;

    // The sizes a caption may take. Neither the constructor nor the reader clamps; the operations that scale,
    // fit or restore a size do.
    static constexpr double smallestSize = 0.0125;
    static constexpr double largestSize = 0.3;
    static double clampedSize(double size);

    // White Impact capitals outlined in black: a new caption when no other style applies.
    static const TextStyle& classic();
    // Black Arial on the band of the band layouts.
    static const TextStyle& band();

    QJsonObject toJson() const;
    static TextStyle fromJson(const QJsonValue& value);

    bool operator==(const TextStyle&) const = default;
};

size_t qHash(const TextStyle& style, size_t seed = 0);

} // namespace Domain

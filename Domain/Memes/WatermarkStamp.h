#pragma once

#include <QString>

namespace Domain {

// The watermark stamp's constants. Lengths are fractions of the width of the picture it is drawn on.
struct WatermarkStamp {
    // The stamp's words, upper-cased once and kept.
    static const QString& text();
    static constexpr const char* fontName = "AvenirNext-Heavy";
    static constexpr double fontSize = 0.045;
    static constexpr double lineWidth = 0.008;
    static constexpr double horizontalPadding = 0.035;
    static constexpr double verticalPadding = 0.012;
    static constexpr double cornerRadius = 0.022;
    // In picture coordinates whose y axis points down: the text rises to the right.
    static constexpr double degrees = -12;
    static constexpr double opacity = 0.6;
    static constexpr double shadowOpacity = 0.45;
};

} // namespace Domain

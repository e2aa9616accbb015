#pragma once

#include <QPainter>
#include <QRectF>

namespace Rendering {

// The stamp's measures on a picture `width` pixels wide (Domain::WatermarkStamp's fractions with their floors).
struct WatermarkStampMeasures {
    double fontSize = 0;     // max(12, 0.045 × width)
    double lineWidth = 0;    // max(1.5, 0.008 × width)
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = 0;
    double shadowBlur = 0;   // a quarter of the font size

    static WatermarkStampMeasures forWidth(double width);
};

// Draws the watermark badge (the app's title in white inside a white rounded outline, both at 60 % opacity, over
// a soft black shadow) centred on `around` and turned 12 degrees counter-clockwise, so the text rises to the
// right. `around` is in the painter's coordinates, y growing downwards; the renderer passes the picture
// rectangle.
void drawWatermarkStamp(QPainter& painter, const QRectF& around);

} // namespace Rendering

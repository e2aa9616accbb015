#pragma once

#include "Domain/Memes/MemeLayer.h"
#include "Domain/Memes/PixelSize.h"
#include "Domain/Memes/TextStyle.h"
#include "Rendering/MemeLayout.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace Parlor {

// One caption line of the meme preview, laid out in the picture's box (points, origin at its top-left).
struct PreviewLine {
    // The line's index among the text layers, the composer's caption line.
    int index = 0;
    QUuid layerId;
    // What is drawn: the caption, or its placeholder while it is blank, or a single space.
    QString shownText;
    Domain::TextStyle style;
    // 1 for the caption itself, fainter for a placeholder.
    double opacity = 1;
    QPointF center;
    double width = 0;
    // The height limit the caption is drawn with; none for freely placed lines.
    std::optional<double> maxHeight;
    double measuredHeight = 0;

    // The area that shows the line and takes its touches: never lower than minimumLineHeight.
    double frameHeight() const;

    bool operator==(const PreviewLine&) const = default;
};

// The meme preview's geometry: where the picture and its captions go, and what a drag or a move action
// reports. Pure functions; the preview's QML only binds to them.
namespace PreviewGeometry {

inline constexpr double maximumHeight = 280;
inline constexpr double minimumLineHeight = 24;
inline constexpr double placeholderOpacity = 0.45;
// A move action shifts a line by this share of the picture's height.
inline constexpr double moveStep = 0.1;

// The displayed picture in the space offered: the template's aspect ratio (square without a pixel size), as
// large as fits, at most maximumHeight points high. A pixel size without a positive width has no usable ratio
// and is shown square too, so no size is ever NaN.
QSizeF pictureSize(const std::optional<Domain::PixelSize>& pixelSize, QSizeF offered);

// The renderer's layout of a picture shown at `picture` points: the picture fills the canvas, no band.
Rendering::MemeLayout layout(QSizeF picture);

// A caption's drawn height in points, given the text, style, box width, optional height limit and the picture
// width (all points).
using Measure = std::function<double(const QString& text, const Domain::TextStyle& style, double width,
                                     std::optional<double> maxHeight, double pictureWidth)>;

// The renderer's own measure at `scale` pixels per point.
Measure rendererMeasure(double scale);

// The text layers of `layers`, in order, placed on a picture of size `picture`. A band caption has no frame in
// a layout without band: it sits at the origin with no width.
QList<PreviewLine> lines(const QList<Domain::MemeLayer>& layers, const QStringList& placeholders, QSizeF picture,
                         const Measure& measure);

// The new vertical centre, as a fraction of the picture height, of a line centred at `centerY` points after a
// vertical drag of `translation` points; not clamped. None when it would not be a finite number.
std::optional<double> droppedCenter(double centerY, double translation, double pictureHeight);

enum class Move { up, down };
// The new centre after a move action: a tenth of the picture height up or down, as a fraction; not clamped.
std::optional<double> movedCenter(double centerY, double pictureHeight, Move move);

} // namespace PreviewGeometry
} // namespace Parlor

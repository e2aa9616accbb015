#pragma once

#include <QPointF>
#include <QRectF>

namespace Domain {

// A dragged layer centre, snapped onto the picture's centre lines when close to them (canvas points).
struct LayerGuides {
    QPointF center;
    bool onVertical = false;
    bool onHorizontal = false;

    // The standard snapping distance, in points.
    static constexpr double pull = 8;

    // Each axis snaps on its own when the proposed point lies within `pull` of the picture's centre line.
    static LayerGuides snapping(QPointF proposed, QRectF picture, double pull = LayerGuides::pull);

    bool operator==(const LayerGuides&) const = default;
};

} // namespace Domain

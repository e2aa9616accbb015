#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Domain {

// A drag of a free layer's corner handle, turned into a width factor and an added rotation.
struct CornerDrag {
    double scale = 1;
    double rotation = 0;

    // From the layer's centre on screen, where the handle was when the drag began and where it is now, and the
    // layer's width (fraction of the picture). The factor keeps the new width between the narrowest and the
    // widest layer; the rotation lies in -pi...pi.
    static CornerDrag dragging(QPointF center, QPointF start, QPointF current, double width);

    // The handle at the layer's rotated (+half width, +half height) corner, kept `inset` inside `bounds`.
    static QPointF handlePosition(QPointF center, QSizeF halfSize, double rotation, QRectF bounds, double inset);

    bool operator==(const CornerDrag&) const = default;
};

} // namespace Domain

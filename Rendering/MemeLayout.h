#pragma once

#include "Domain/Memes/LayerTransform.h"
#include "Domain/Memes/MemeLayer.h"
#include "Domain/Memes/MemeStyle.h"
#include "Domain/Memes/PreparedMedia.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

namespace Rendering {

// Where a freely placed layer goes on the canvas: its centre and its width, in pixels.
struct LayerPlacement {
    QPointF center;
    double width = 0;

    bool operator==(const LayerPlacement&) const = default;
};

// The geometry of one rendered meme: the canvas, where the background picture sits on it and, for the band
// styles, the white caption band. Rectangles are in canvas pixels, origin at the top-left, y growing down.
struct MemeLayout {
    QSizeF canvasSize;
    QRectF pictureRect;
    std::optional<QRectF> bandRect;

    static constexpr double marginFraction = 0.03;
    static constexpr double captionHeightFraction = 0.3;
    static constexpr double bandPaddingFraction = 0.04;

    // `bandTextHeight` is the band caption's height measured at bandTextWidth (0 when there is none).
    static MemeLayout make(Domain::MemeStyle style, QSizeF pictureSize, double bandTextHeight);

    LayerPlacement placement(const Domain::LayerTransform& transform) const;
    // Room for a top or bottom caption, and its height limit.
    double captionWidth() const;
    double captionMaxHeight() const;
    double margin() const;
    // The rectangle of a top, bottom or band caption of the given height; none for free layers and for the band
    // when the layout has none.
    std::optional<QRectF> frame(const Domain::MemeLayer::Placement& placement, double height) const;

    static double bandTextWidth(double pictureWidth);

    // How many pixels the rendered picture (without the band) gets, from the background's kind and pixel size.
    static QSize outputSize(Domain::PreparedMedia::Kind kind, QSize pictureSize);

    // Exact, field by field, with rectangles compared in their normalized form: Qt's own comparison of sizes
    // and rectangles is fuzzy, which would let equal layouts hash apart.
    bool operator==(const MemeLayout& other) const;
};

size_t qHash(const MemeLayout& layout, size_t seed = 0);

} // namespace Rendering

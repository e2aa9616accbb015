#pragma once

#include "Rendering/MemeLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <variant>

class QPainter;

namespace Rendering {

// The frames of a moving output before composition: output frame i shows background frame backgrounds[i] (an
// index into the background's frames, which are decoded when they are needed) for delay i, with the overlay the
// timeline draws at overlay time i (seconds). The three lists have the same length.
struct FrameSequence {
    QList<qsizetype> backgrounds;
    QList<double> overlayTimes;
    QList<double> delays;

    qsizetype size() const { return backgrounds.size(); }
};

// Everything of a meme that lies over its background, over time: a stack of slices, bottom first. A still slice
// is a transparent picture of the whole canvas with every still layer drawn since the previous moving one; a
// moving slice is one GIF sticker with its frames. A finished timeline has at least one slice.
struct OverlayTimeline {
    struct MovingLayer {
        // At least one frame; one delay (seconds) per frame.
        QList<QImage> frames;
        QList<double> delays;
        // Where the sticker goes, in canvas pixels (origin top-left).
        QRectF rect;
        // Radians, clockwise on the picture.
        double rotation = 0;

        double totalDelay() const;
        // The frame shown `time` seconds in, the frames looping.
        QImage frame(double time) const;
    };

    struct Slice {
        std::variant<QImage, MovingLayer> value;

        const QImage* still() const { return std::get_if<QImage>(&value); }
        const MovingLayer* moving() const { return std::get_if<MovingLayer>(&value); }
    };

    QSizeF canvasSize;
    QList<Slice> slices;

    // Moving output over a still background plays at this rate, for at most maximumMotion seconds.
    static constexpr double framesPerSecond = 15;
    static constexpr double maximumMotion = 6;

    bool hasMovingSlice() const;
    // The longest moving layer's total delay in seconds; 0 without moving layers.
    double duration() const;
    // The whole overlay at `time` as one canvas picture; none when the bitmap cannot be made. A timeline of a
    // single still slice answers that slice's picture itself.
    std::optional<QImage> frame(double time) const;

    // A still background (its one frame, 0) under the moving stickers: 15 frames per second for the motion (at
    // most 6 s, at least 15 frames).
    FrameSequence stillFrames() const;
    // A GIF background of frames shown for `delays`, repeated as a whole until it covers the motion (at most
    // 6 s); once when nothing moves.
    FrameSequence loopedFrames(const QList<double>& delays) const;
};

// The canvas picture of one output frame: an opaque white canvas when the layout has a band, the background
// stretched into the picture rectangle, the overlay over the whole canvas. None when the bitmap cannot be made.
std::optional<QImage> composeFrame(const QImage& background, const MemeLayout& layout, const QImage& overlay);

// composeFrame's picture drawn straight into opaque pixels (RGB32), for output without alpha such as JPEG: the
// same pixels composeFrame's would have once made opaque. None when that frame could have see-through pixels (no
// band, and a background with transparency or one that leaves part of the canvas or a partly covered edge), or
// when the bitmap cannot be made.
std::optional<QImage> composeOpaqueFrame(const QImage& background, const MemeLayout& layout, const QImage& overlay);

// Draws `picture` into a rectangle of canvas pixels turned by `rotation` radians (clockwise) about its centre.
void drawTurned(QPainter& painter, const QImage& picture, const QRectF& rect, double rotation);

} // namespace Rendering

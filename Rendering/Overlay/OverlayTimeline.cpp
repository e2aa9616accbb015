#include "Rendering/Overlay/OverlayTimeline.h"

#include "Rendering/Drawing/DrawingContext.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Rendering {

namespace {

// Sums of delays such as 20 × 0.1 s land a hair above or below the whole; that must not ask for another loop.
constexpr double loopTolerance = 1e-9;
constexpr double timeTolerance = 1e-9;

void drawSlices(QPainter& painter, const QList<OverlayTimeline::Slice>& slices, double time)
{
    for (const OverlayTimeline::Slice& slice : slices) {
        if (const QImage* still = slice.still())
            painter.drawImage(QPointF(0, 0), *still);
        else if (const OverlayTimeline::MovingLayer* moving = slice.moving())
            drawTurned(painter, moving->frame(time), moving->rect, moving->rotation);
    }
}

} // namespace

void drawTurned(QPainter& painter, const QImage& picture, const QRectF& rect, double rotation)
{
    // Geometry comes from stored documents; a value that is not finite has no place on the canvas.
    if (picture.isNull() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()) || !std::isfinite(rotation))
        return;
    painter.save();
    painter.translate(rect.center());
    // The painter's y axis points down, so a positive angle turns clockwise on the picture.
    painter.rotate(rotation * 180 / std::numbers::pi);
    painter.drawImage(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), picture);
    painter.restore();
}

double OverlayTimeline::MovingLayer::totalDelay() const
{
    double total = 0;
    for (double delay : delays)
        total += delay;
    return total;
}

QImage OverlayTimeline::MovingLayer::frame(double time) const
{
    if (frames.isEmpty())
        return {};
    const qsizetype count = std::min(frames.size(), delays.size());
    const double total = totalDelay();
    if (total <= 0 || count <= 1 || !std::isfinite(time))
        return frames.first();
    // Times are sums of delays (ten 0.1 s make 0.9999999999999999): a time a hair before a frame's start counts
    // as that start, so a loop boundary never shows the frame before it.
    double left = std::fmod(time, total);
    if (total - left < timeTolerance)
        left = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (delays[i] > left + timeTolerance)
            return frames[i];
        left -= delays[i];
    }
    return frames[count - 1];
}

bool OverlayTimeline::hasMovingSlice() const
{
    return std::any_of(slices.begin(), slices.end(), [](const Slice& slice) { return slice.moving() != nullptr; });
}

double OverlayTimeline::duration() const
{
    double longest = 0;
    for (const Slice& slice : slices)
        if (const MovingLayer* moving = slice.moving())
            longest = std::max(longest, moving->totalDelay());
    return longest;
}

std::optional<QImage> OverlayTimeline::frame(double time) const
{
    if (slices.size() == 1 && slices.first().still())
        return *slices.first().still();
    std::optional<QImage> bitmap = DrawingContext::makeBitmap(canvasSize.width(), canvasSize.height());
    if (!bitmap)
        return std::nullopt;
    if (!slices.isEmpty()) {
        QPainter painter(&*bitmap);
        DrawingContext::prepare(painter);
        drawSlices(painter, slices, time);
    }
    return bitmap;
}

FrameSequence OverlayTimeline::stillFrames() const
{
    const double motion = duration();
    const int count = motion <= 1 ? int(framesPerSecond)
                                  : int(std::round(std::min(motion, maximumMotion) * framesPerSecond));
    FrameSequence sequence;
    sequence.backgrounds.reserve(count);
    sequence.overlayTimes.reserve(count);
    sequence.delays.reserve(count);
    for (int i = 0; i < count; ++i) {
        sequence.backgrounds.append(0);
        sequence.overlayTimes.append(i / framesPerSecond);
        sequence.delays.append(1 / framesPerSecond);
    }
    return sequence;
}

FrameSequence OverlayTimeline::loopedFrames(const QList<double>& delays) const
{
    const qsizetype count = delays.size();
    const bool moving = hasMovingSlice();
    double total = 0;
    for (qsizetype j = 0; j < count; ++j)
        total += delays[j];
    const double target = moving ? std::min(duration(), maximumMotion) : 0;
    const int loops = total > 0 ? std::max(1, int(std::ceil(target / total - loopTolerance))) : 1;

    FrameSequence sequence;
    double elapsed = 0;
    for (int loop = 0; loop < loops; ++loop) {
        for (qsizetype j = 0; j < count; ++j) {
            sequence.backgrounds.append(j);
            // Without motion the overlay is the same at every time: the one drawn at 0 serves every frame.
            sequence.overlayTimes.append(moving ? elapsed : 0);
            sequence.delays.append(delays[j]);
            elapsed += delays[j];
        }
    }
    return sequence;
}

namespace {

bool hasOnlyOpaquePixels(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return true;
    const QImage pixels = picture.format() == QImage::Format_ARGB32_Premultiplied ||
                                  picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// Whether the picture rectangle covers every pixel of the canvas whole: whole-pixel edges around it.
bool pictureCoversCanvas(const MemeLayout& layout)
{
    const QRectF& P = layout.pictureRect;
    const auto whole = [](double value) { return value == std::round(value); };
    const QSize canvas(int(std::ceil(layout.canvasSize.width())), int(std::ceil(layout.canvasSize.height())));
    return whole(P.left()) && whole(P.top()) && whole(P.right()) && whole(P.bottom()) &&
           P.contains(QRectF(QPointF(0, 0), QSizeF(canvas)));
}

void drawFrame(QImage& canvas, const QImage& background, const MemeLayout& layout, const QImage& overlay)
{
    QPainter painter(&canvas);
    DrawingContext::prepare(painter);
    if (layout.bandRect)
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(canvas.size())), Qt::white);
    painter.drawImage(layout.pictureRect, background);
    painter.drawImage(QPointF(0, 0), overlay);
}

} // namespace

std::optional<QImage> composeOpaqueFrame(const QImage& background, const MemeLayout& layout, const QImage& overlay)
{
    // A band's white fill lies under everything; without one the picture must cover the canvas with opaque pixels.
    if (!layout.bandRect && !(pictureCoversCanvas(layout) && hasOnlyOpaquePixels(background)))
        return std::nullopt;
    std::optional<QImage> canvas =
        DrawingContext::makeOpaqueBitmap(layout.canvasSize.width(), layout.canvasSize.height());
    if (canvas)
        drawFrame(*canvas, background, layout, overlay);
    return canvas;
}

std::optional<QImage> composeFrame(const QImage& background, const MemeLayout& layout, const QImage& overlay)
{
    std::optional<QImage> canvas = DrawingContext::makeBitmap(layout.canvasSize.width(), layout.canvasSize.height());
    if (canvas)
        drawFrame(*canvas, background, layout, overlay);
    return canvas;
}

} // namespace Rendering

/*
 * Draws a document's overlay layers onto canvas-sized bitmaps and groups them into an
 * OverlayTimeline for the frame composers. render first builds the MemeLayout, measuring the band
 * caption with the same width drawText later uses. It then walks the layers in order, painting
 * captions, still stickers and imported pictures onto one open canvas. A GIF-service sticker
 * closes that canvas into a slice and adds a moving slice of its own, so slice order keeps the
 * layer stacking. Pictures come from the copied LayerImageLoader asynchronously; imported files
 * are decoded on the pool.
 */
#include "Rendering/Overlay/OverlayRenderer.h"

#include "Rendering/Captions/CaptionRenderer.h"
#include "Rendering/Drawing/DrawingContext.h"
#include "Rendering/Export/WatermarkStampDrawing.h"
#include "Rendering/RenderingError.h"
#include "Support/Async/InPool.h"

#include <QPainter>
#include <cmath>
#include <limits>

namespace Rendering {

namespace {

// Layer pictures are decoded at most at 1.5 times the width they are drawn at.
constexpr double decodeScale = 1.5;

// A whole-pixel decoding bound of at least 1. Widths come from stored documents: values beyond any picture
// (or not finite) must not overflow the conversion.
int pixelBound(double pixels)
{
    // Non-finite values and values below 1 give 1; larger ones are truncated, so 299.9 gives 299.
    if (!std::isfinite(pixels) || pixels < 1)
        return 1;
    // Capping the double before the cast keeps the conversion in range, so a width of 1e12 gives
    // INT_MAX.
    return int(std::min(std::trunc(pixels), double(std::numeric_limits<int>::max())));
}

// Where a free layer's picture goes: its width from the transform, its height from the picture's aspect ratio.
QRectF pictureRect(const MemeLayout& layout, const Domain::LayerTransform& transform, QSize pictureSize)
{
    const LayerPlacement place = layout.placement(transform);
    // Divides by the picture's width, so callers skip zero-width pictures before this point.
    // Example: drawn 300 wide, a 600 × 400 picture gets a height of 200.
    const double height = place.width * pictureSize.height() / pictureSize.width();
    return QRectF(place.center.x() - place.width / 2, place.center.y() - height / 2, place.width, height);
}

QImage newCanvas(const MemeLayout& layout)
{
    std::optional<QImage> bitmap = DrawingContext::makeBitmap(layout.canvasSize.width(), layout.canvasSize.height());
    // A canvas that cannot be allocated fails the whole overlay with cannotDraw.
    if (!bitmap)
        throw RenderingError::cannotDraw();
    return *std::move(bitmap);
}

} // namespace

OverlayRenderer::OverlayRenderer(LayerImageLoader images) : m_images(std::move(images)) {}

// The first band layer alone decides the height; when that layer is not text, the band gets no
// caption height. No height limit applies, unlike top and bottom captions.
double OverlayRenderer::bandTextHeight(const Domain::MemeDocument& document, double pictureWidth)
{
    if (!Domain::hasBand(document.style))
        return 0;
    for (const Domain::MemeLayer& layer : document.layers) {
        if (!layer.placement.isBand())
            continue;
        const auto* text = layer.content.asText();
        if (!text)
            return 0;
        return CaptionRenderer::render(text->text, text->style, MemeLayout::bandTextWidth(pictureWidth),
                                       std::nullopt, pictureWidth)
            .size.height();
    }
    return 0;
}

void OverlayRenderer::drawText(const QString& text, const Domain::TextStyle& style,
                               const Domain::MemeLayer::Placement& placement, const MemeLayout& layout,
                               QPainter& painter)
{
    const QRectF P = layout.pictureRect;
    if (placement.isTop() || placement.isBottom()) {
        // Top and bottom captions are limited to the layout's caption width and to 30% of the
        // picture's height.
        const CaptionImage caption =
            CaptionRenderer::render(text, style, layout.captionWidth(), layout.captionMaxHeight(), P.width());
        // A caption that renders to no image is skipped without error.
        if (!caption.image)
            return;
        if (const std::optional<QRectF> frame = layout.frame(placement, caption.size.height()))
            painter.drawImage(*frame, *caption.image);
        return;
    }
    if (placement.isBand()) {
        // A band layer on a layout without a band is drawn nowhere.
        if (!layout.bandRect)
            return;
        const CaptionImage caption =
            CaptionRenderer::render(text, style, MemeLayout::bandTextWidth(P.width()), std::nullopt, P.width());
        if (!caption.image)
            return;
        if (const std::optional<QRectF> frame = layout.frame(placement, caption.size.height()))
            painter.drawImage(*frame, *caption.image);
        return;
    }
    const Domain::LayerTransform& transform = placement.asFree()->transform;
    const LayerPlacement place = layout.placement(transform);
    // Free text is rendered at the transform's width and centred on the placement point, then
    // rotated by drawTurned.
    const CaptionImage caption = CaptionRenderer::render(text, style, place.width, std::nullopt, P.width());
    if (!caption.image)
        return;
    const double height = caption.size.height();
    drawTurned(painter, *caption.image,
               QRectF(place.center.x() - place.width / 2, place.center.y() - height / 2, place.width, height),
               transform.rotation);
}

Support::Task<OverlayRenderer::Result> OverlayRenderer::render(Domain::MemeDocument document, QString assets,
                                                               bool watermark, QSizeF pictureSize,
                                                               Support::CancelToken token) const
{
    // The loader is copied before the first suspension: the renderer may be gone when a download ends.
    const LayerImageLoader images = m_images;
    // The band caption is measured before the layout exists, because make needs its height to size
    // the band.
    const MemeLayout layout =
        MemeLayout::make(document.style, pictureSize, bandTextHeight(document, pictureSize.width()));
    const QRectF P = layout.pictureRect;
    OverlayTimeline timeline{layout.canvasSize, {}};
    // The canvas still collecting consecutive static layers; it joins the timeline only when a
    // moving layer or the end of the layers closes it.
    std::optional<QImage> open;

    for (const Domain::MemeLayer& layer : document.layers) {
        // Cancellation is checked before each layer, and the token also goes to every fetch.
        token.throwIfCancelled();
        if (const auto* text = layer.content.asText()) {
            // Created lazily, so a run of moving layers with nothing between them adds no empty
            // slice.
            if (!open)
                open = newCanvas(layout);
            QPainter painter(&*open);
            DrawingContext::prepare(painter);
            drawText(text->text, text->style, layer.placement, layout, painter);
            continue;
        }
        // Stickers and pictures are drawn only where they are placed freely.
        const auto* free = layer.placement.asFree();
        if (!free)
            continue;
        const Domain::LayerTransform& transform = free->transform;
        // For example, a picture 800 wide and a transform width of 0.25 give a bound of 800 · 0.25
        // · 1.5 = 300.
        const int bound = pixelBound(P.width() * transform.width * decodeScale);

        std::optional<QImage> picture;
        if (const auto* sticker = layer.content.asSticker()) {
            if (const Domain::GiphySticker* giphy = sticker->source.asGiphy()) {
                Support::Task<AnimatedPicture> fetching = images.gifFrames(*giphy, bound, token);
                AnimatedPicture animation = co_await std::move(fetching);
                // Empty animations and zero-width first frames are skipped, which keeps
                // pictureRect from dividing by zero.
                if (animation.frames.isEmpty() || animation.frames.first().width() == 0)
                    continue;
                // The open canvas is closed first: layers before the GIF stay beneath it, and
                // later static layers start a new canvas above it.
                if (open)
                    timeline.slices.append({*std::exchange(open, std::nullopt)});
                // The whole animation is placed by its first frame's size.
                const QRectF rect = pictureRect(layout, transform, animation.frames.first().size());
                timeline.slices.append({OverlayTimeline::MovingLayer{std::move(animation.frames),
                                                                     std::move(animation.delays), rect,
                                                                     transform.rotation}});
                continue;
            }
            Support::Task<std::optional<QImage>> fetching = images.picture(sticker->source, bound, token);
            picture = co_await std::move(fetching);
        } else if (const auto* image = layer.content.asImage()) {
            // The lambda holds its own copies of the loader, the name and the folder, so the pool
            // thread touches nothing of the renderer.
            auto decode = [images, name = image->fileName, assets, bound] {
                return images.importedPicture(name, assets, bound);
            };
            Support::Task<std::optional<QImage>> decoding = Support::inPool(std::move(decode));
            picture = co_await std::move(decoding);
        }
        // Layers whose picture is missing or has zero width are skipped, like an unreadable
        // sticker.
        if (!picture || picture->width() == 0)
            continue;
        if (!open)
            open = newCanvas(layout);
        QPainter painter(&*open);
        DrawingContext::prepare(painter);
        drawTurned(painter, *picture, pictureRect(layout, transform, picture->size()), transform.rotation);
    }

    // The stamp goes over every layer, in the middle of the picture.
    if (watermark) {
        if (!open)
            open = newCanvas(layout);
        QPainter painter(&*open);
        DrawingContext::prepare(painter);
        drawWatermarkStamp(painter, P);
    }
    // The last open canvas becomes the top slice.
    if (open)
        timeline.slices.append({*std::exchange(open, std::nullopt)});
    // With no drawn layers and no watermark, one blank canvas is added, so the timeline always has
    // at least one slice.
    if (timeline.slices.isEmpty())
        timeline.slices.append({newCanvas(layout)});
    // The layout travels with the timeline, so the caller composes frames with the geometry the
    // overlay was drawn on.
    co_return Result{layout, std::move(timeline)};
}

} // namespace Rendering

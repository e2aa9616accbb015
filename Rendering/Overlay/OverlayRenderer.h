#pragma once

#include "Domain/Memes/MemeDocument.h"
#include "Rendering/Layers/LayerImageLoader.h"
#include "Rendering/MemeLayout.h"
#include "Rendering/Overlay/OverlayTimeline.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QSizeF>
#include <QString>

class QPainter;

namespace Rendering {

// Draws everything of a meme that lies over its background (captions, stickers, imported pictures and the
// watermark stamp) into an overlay timeline, and builds the meme's layout. Consecutive still layers share one
// canvas picture; each GIF sticker placed freely becomes a moving slice of its own.
class OverlayRenderer {
public:
    struct Result {
        MemeLayout layout;
        OverlayTimeline timeline;
    };

    explicit OverlayRenderer(LayerImageLoader images);

    // Renders the document's layers in order over a picture of `pictureSize` pixels. `assets` is the document's
    // folder (imported pictures). Throws RenderingError::cannotDraw when a bitmap cannot be made, and passes
    // on the loader's download, file and decoding errors.
    Support::Task<Result> render(Domain::MemeDocument document, QString assets, bool watermark, QSizeF pictureSize,
                                 Support::CancelToken token = {}) const;

    // The height of the band caption at the band text width: 0 without a band, without a band layer, or when
    // the first band layer is no caption.
    static double bandTextHeight(const Domain::MemeDocument& document, double pictureWidth);

    // Fits a caption for its placement and draws it into `painter` (canvas pixels, origin top-left).
    static void drawText(const QString& text, const Domain::TextStyle& style,
                         const Domain::MemeLayer::Placement& placement, const MemeLayout& layout, QPainter& painter);

    const LayerImageLoader& images() const { return m_images; }

private:
    LayerImageLoader m_images;
};

} // namespace Rendering

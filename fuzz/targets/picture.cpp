// Pictures from outside as the renderer and the media import read them: bounded thumbnails, the frames of
// animations (GIF backgrounds and stickers) and the probe of an imported picture's size.
#include "FuzzTarget.h"

#include "DataLayer/Creation/MediaProbe.h"
#include "Rendering/Layers/LayerImageLoader.h"
#include "Rendering/Layers/PictureDecoding.h"
#include "Rendering/RenderingError.h"

#include <QFileInfo>

#include <cstdlib>

DADUZED_FUZZ_TARGET(picture)
{
    constexpr int bound = 300;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const auto within = [](const QImage& image) { return image.width() <= bound && image.height() <= bound; };

    if (const auto still = Rendering::PictureDecoding::thumbnail(bytes, bound); still && !within(*still))
        std::abort();
    const Rendering::AnimatedPicture animation = Rendering::PictureDecoding::frames(bytes, bound);
    if (animation.frames.size() != animation.delays.size()
        || animation.frames.size() > Rendering::PictureDecoding::frameLimit)
        std::abort();
    for (const QImage& frame : animation.frames) {
        if (!within(frame))
            std::abort();
    }
    try {
        (void)Rendering::LayerImageLoader::frames(bytes, QUrl::fromLocalFile(QStringLiteral("/fuzz.gif")), bound);
    } catch (const Rendering::RenderingError&) {
    }

    const QString file = Fuzz::scratchFile(data, size, QStringLiteral("picture"));
    (void)DataLayer::MediaProbe::measurePicture(file);
    const Rendering::LayerImageLoader loader(std::nullopt, nullptr);
    (void)loader.importedPicture(QFileInfo(file).fileName(), QFileInfo(file).absolutePath(), bound);
    return 0;
}

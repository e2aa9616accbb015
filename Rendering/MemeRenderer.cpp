#include "Rendering/MemeRenderer.h"

#include "Domain/Memes/MemeSound.h"
#include "Domain/Memes/WatermarkStamp.h"
#include "Platform/Files.h"
#include "Rendering/Effects/EffectFilter.h"
#include "Rendering/Export/GifWriter.h"
#include "Rendering/Export/JpegWriter.h"
#include "Rendering/Fonts/FontRegistry.h"
#include "Rendering/Layers/PictureDecoding.h"
#include "Rendering/MediaCalls.h"
#include "Rendering/RenderingError.h"
#include "Support/Async/InPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Rendering {

namespace {

using Domain::MemeDocument;
using Domain::MemeSoundtrack;
using Domain::PixelSize;
using Domain::PreparedMedia;
using Domain::RenderedMeme;

constexpr double jpegQuality = 0.9;
// A sound plays at most this long under a meme.
constexpr double longestSound = 15;
// Without a sound, moving output lasts at least this long (the MP4 writer loops it).
constexpr double defaultSeconds = 3;
// The one picture under a sound is shown at least this long.
constexpr double shortestStill = 0.5;

// What a render has decided before it draws: where its files go and which sound lies under them.
struct Plan {
    QString folder;
    QString assets;
    std::optional<QString> sound;
    std::optional<MemeSoundtrack> soundtrack;
    Support::CancelToken cancel;

    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(file(name)); }
    // A sound plays when the document has one whose file exists.
    bool playsSound() const { return soundtrack && sound && !sound->isEmpty() && QFileInfo(*sound).isFile(); }
    // How long the sound plays under the meme: from its start, at most 15 s.
    double soundLength() const
    {
        return soundtrack ? std::min(longestSound, std::max(0.0, soundtrack->duration - soundtrack->start)) : 0;
    }
};

QSize pictureSizeOf(const PixelSize& size)
{
    constexpr qint64 largest = std::numeric_limits<int>::max();
    return QSize(int(std::clamp<qint64>(size.width, 0, largest)), int(std::clamp<qint64>(size.height, 0, largest)));
}

PixelSize wholeSize(QSizeF size)
{
    return PixelSize{qint64(std::llround(size.width())), qint64(std::llround(size.height()))};
}

// H.264 in 4:2:0 needs even sides.
QSize evenSize(QSizeF size)
{
    return QSize(std::max(2, int(std::floor(size.width() / 2)) * 2), std::max(2, int(std::floor(size.height() / 2)) * 2));
}

QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The background picture decoded straight to the output bound, with the document's effect.
QImage loadPicture(const QUrl& file, double maxPixelSize, std::optional<Domain::MemeEffect> effect)
{
    QFile source(localPath(file));
    if (source.fileName().isEmpty() || !source.open(QIODevice::ReadOnly))
        throw RenderingError::cannotRead(file);
    std::optional<QImage> picture = PictureDecoding::thumbnail(source, std::max(1.0, std::round(maxPixelSize)));
    if (!picture)
        throw RenderingError::cannotRead(file);
    return EffectFilter::apply(effect, *picture);
}

// Every frame composed once; the GIF, the MP4 and the preview share them.
QList<QImage> composeFrames(const FrameSequence& sequence, const OverlayTimeline& timeline, const MemeLayout& layout,
                            const Support::CancelToken& cancel)
{
    QList<QImage> composed;
    composed.reserve(sequence.size());
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        cancel.throwIfCancelled();
        const std::optional<QImage> overlay = timeline.frame(sequence.overlayTimes[i]);
        if (!overlay)
            continue;
        if (std::optional<QImage> frame = composeFrame(sequence.backgrounds[i], layout, *overlay))
            composed.append(*std::move(frame));
    }
    if (composed.isEmpty() || composed.size() != sequence.size())
        throw RenderingError::cannotDraw();
    return composed;
}

// Lays the sound under the written MP4; the result with the sound version as its main file.
Support::Task<RenderedMeme> withSound(RenderedMeme rendered, Plan plan)
{
    if (!plan.playsSound())
        co_return rendered;
    auto mixing = [video = plan.file(MemeRenderer::mp4Name), sound = *plan.sound, start = plan.soundtrack->start,
                   volume = plan.soundtrack->volume, output = plan.file(MemeRenderer::soundMp4Name),
                   cancel = plan.cancel] { MediaCalls::addSoundtrack(video, sound, start, volume, output, cancel); };
    Support::Task<void> job = Support::inPool(std::move(mixing));
    co_await std::move(job);
    rendered.fileURL = plan.url(MemeRenderer::soundMp4Name);
    co_return rendered;
}

// The output of a still background with motion or sound, and of a GIF background.
Support::Task<RenderedMeme> movingOutput(FrameSequence sequence, OverlayTimeline timeline, MemeLayout layout,
                                         bool writesGif, Plan plan)
{
    const QList<double> delays = sequence.delays;
    QList<QImage> frames;
    {
        // Scoped so that the backgrounds and the overlay's pictures go as soon as the frames are composed,
        // rather than staying alive in the task while the files are written.
        auto composing = [sequence = std::move(sequence), timeline = std::move(timeline), layout,
                          cancel = plan.cancel] { return composeFrames(sequence, timeline, layout, cancel); };
        Support::Task<QList<QImage>> composition = Support::inPool(std::move(composing));
        frames = co_await std::move(composition);
    }

    const bool sound = plan.playsSound();
    if (writesGif) {
        auto writing = [frames, delays, url = plan.url(MemeRenderer::gifName)] { writeGIF(frames, delays, url); };
        Support::Task<void> job = Support::inPool(std::move(writing));
        co_await std::move(job);
    }
    plan.cancel.throwIfCancelled();
    const QSize even = evenSize(layout.canvasSize);
    auto encoding = [frames, delays, url = plan.url(MemeRenderer::mp4Name), even,
                     seconds = sound ? plan.soundLength() : defaultSeconds] {
        MediaCalls::encodeMP4(frames, delays, url, even.width(), even.height(), seconds);
    };
    Support::Task<void> encode = Support::inPool(std::move(encoding));
    co_await std::move(encode);
    auto previewing = [first = frames.first(), url = plan.url(MemeRenderer::previewName)] {
        writeJPEG(first, url, jpegQuality);
    };
    Support::Task<void> preview = Support::inPool(std::move(previewing));
    co_await std::move(preview);
    plan.cancel.throwIfCancelled();

    RenderedMeme rendered;
    rendered.fileURL = plan.url(MemeRenderer::mp4Name);
    rendered.format = RenderedMeme::Format::mp4;
    rendered.previewURL = plan.url(MemeRenderer::previewName);
    if (writesGif)
        rendered.gifURL = plan.url(MemeRenderer::gifName);
    rendered.pixelSize = wholeSize(layout.canvasSize);
    Support::Task<RenderedMeme> mixing = withSound(std::move(rendered), std::move(plan));
    co_return co_await std::move(mixing);
}

Support::Task<RenderedMeme> renderStill(PreparedMedia media, OverlayRenderer::Result overlay, QSize pictureSize,
                                        std::optional<Domain::MemeEffect> effect, Plan plan)
{
    auto loading = [file = media.fileURL, bound = double(std::max(pictureSize.width(), pictureSize.height())), effect] {
        return loadPicture(file, bound, effect);
    };
    Support::Task<QImage> load = Support::inPool(std::move(loading));
    const QImage picture = co_await std::move(load);
    const bool moving = overlay.timeline.hasMovingSlice();

    if (!moving && !plan.sound) {
        auto drawing = [picture, overlay, url = plan.url(MemeRenderer::jpegName)] {
            const std::optional<QImage> drawn = overlay.timeline.frame(0);
            if (!drawn)
                throw RenderingError::cannotDraw();
            // Drawn straight into opaque pixels, which the JPEG encoder takes as they are, when nothing in it can be
            // see-through.
            std::optional<QImage> frame = composeOpaqueFrame(picture, overlay.layout, *drawn);
            if (!frame)
                frame = composeFrame(picture, overlay.layout, *drawn);
            if (!frame)
                throw RenderingError::cannotDraw();
            writeJPEG(*frame, url, jpegQuality);
        };
        Support::Task<void> job = Support::inPool(std::move(drawing));
        co_await std::move(job);
        RenderedMeme rendered;
        rendered.fileURL = plan.url(MemeRenderer::jpegName);
        rendered.format = RenderedMeme::Format::jpeg;
        rendered.previewURL = rendered.fileURL;
        rendered.pixelSize = wholeSize(overlay.layout.canvasSize);
        co_return rendered;
    }

    FrameSequence sequence;
    if (moving) {
        sequence = overlay.timeline.stillFrames(picture);
    } else {
        // Only a sound moves: one picture for as long as the sound plays.
        const double length = plan.soundtrack ? plan.soundLength() : defaultSeconds;
        sequence = FrameSequence{{picture}, {0}, {std::max(shortestStill, length)}};
    }
    Support::Task<RenderedMeme> output =
        movingOutput(std::move(sequence), std::move(overlay.timeline), overlay.layout, moving, std::move(plan));
    co_return co_await std::move(output);
}

Support::Task<RenderedMeme> renderAnimated(PreparedMedia media, OverlayRenderer::Result overlay, QSize pictureSize,
                                           std::optional<Domain::MemeEffect> effect, Plan plan)
{
    auto decoding = [file = media.fileURL, bound = double(std::max(pictureSize.width(), pictureSize.height())),
                     effect] {
        const QString path = localPath(file);
        if (path.isEmpty())
            throw RenderingError::cannotRead(file);
        AnimatedPicture animation = LayerImageLoader::frames(path, file, bound);
        if (effect)
            for (QImage& frame : animation.frames)
                frame = EffectFilter::apply(effect, frame);
        return animation;
    };
    FrameSequence sequence;
    {
        // Scoped: the decoded frames live on only in the sequence, which composing releases.
        Support::Task<AnimatedPicture> decode = Support::inPool(std::move(decoding));
        const AnimatedPicture animation = co_await std::move(decode);
        sequence = overlay.timeline.loopedFrames(animation.frames, animation.delays);
    }
    Support::Task<RenderedMeme> output =
        movingOutput(std::move(sequence), std::move(overlay.timeline), overlay.layout, true, std::move(plan));
    co_return co_await std::move(output);
}

Support::Task<RenderedMeme> renderVideo(PreparedMedia media, OverlayRenderer::Result overlay, Plan plan)
{
    // The file is written at the even canvas, and its size is the one reported.
    const QSize even = evenSize(overlay.layout.canvasSize);
    auto composing = [video = localPath(media.fileURL), file = media.fileURL, overlay, even,
                      output = plan.file(MemeRenderer::mp4Name), preview = plan.file(MemeRenderer::previewName),
                      cancel = plan.cancel] {
        if (video.isEmpty())
            throw RenderingError::cannotRead(file);
        MediaCalls::overlayVideo(video, overlay.layout, overlay.timeline, even, output, cancel);
        cancel.throwIfCancelled();
        MediaCalls::writeVideoPreview(output, preview);
    };
    Support::Task<void> job = Support::inPool(std::move(composing));
    co_await std::move(job);
    RenderedMeme rendered;
    rendered.fileURL = plan.url(MemeRenderer::mp4Name);
    rendered.format = RenderedMeme::Format::mp4;
    rendered.previewURL = plan.url(MemeRenderer::previewName);
    rendered.pixelSize = PixelSize{even.width(), even.height()};
    Support::Task<RenderedMeme> mixing = withSound(std::move(rendered), std::move(plan));
    co_return co_await std::move(mixing);
}

} // namespace

MemeRenderer::MemeRenderer(std::optional<QString> stickerDirectory, std::optional<QString> soundDirectory,
                           std::shared_ptr<Platform::Http> http)
    : m_overlays(LayerImageLoader(std::move(stickerDirectory), std::move(http))),
      m_soundDirectory(std::move(soundDirectory))
{
}

std::optional<QString> MemeRenderer::soundFile(const std::optional<MemeSoundtrack>& soundtrack, const QString& assets,
                                               const std::optional<QString>& soundDirectory)
{
    if (!soundtrack)
        return std::nullopt;
    QString folder;
    QString name;
    if (const auto* library = soundtrack->source.asLibrary()) {
        const std::optional<Domain::MemeSound> sound = Domain::MemeSound::named(library->id);
        if (!sound || !soundDirectory)
            return std::nullopt;
        folder = *soundDirectory;
        name = sound->fileName();
    } else if (const auto* file = soundtrack->source.asFile()) {
        folder = assets;
        name = file->fileName;
    }
    // Names come from stored documents: anything but one plain file name is refused like a missing file.
    if (!Platform::Files::isPlainFileName(name) || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(name);
}

Support::Task<RenderedMeme> MemeRenderer::render(MemeDocument document, PreparedMedia media, QUrl assets,
                                                 bool watermark, QUrl output, Support::CancelToken cancel)
{
    // The faces this render draws with are registered here, on the calling thread, before any drawing on the
    // pool; the rest of the bundle is never read.
    for (const Domain::MemeLayer& layer : document.layers) {
        if (const auto* text = layer.content.asText())
            FontRegistry::substitutePostScriptName(text->style.font.postScriptName);
    }
    if (watermark)
        FontRegistry::substitutePostScriptName(QString::fromLatin1(Domain::WatermarkStamp::fontName));
    // Copied before the first suspension: the renderer may be released while a render runs.
    const OverlayRenderer overlays = m_overlays;
    Plan plan;
    plan.folder = localPath(output);
    plan.assets = localPath(assets);
    plan.soundtrack = document.soundtrack;
    plan.sound = soundFile(document.soundtrack, plan.assets, m_soundDirectory);
    plan.cancel = cancel;
    // Every file goes into the folder given; without one, nothing is written.
    if (plan.folder.isEmpty())
        throw RenderingError::cannotEncode(QStringLiteral("output folder"));
    // Imported pictures and sounds are named relative to the document's folder; without a local one their names
    // would resolve against the working directory.
    if (plan.assets.isEmpty())
        throw RenderingError::cannotRead(assets);

    PreparedMedia::Kind sizing = media.kind;
    if (sizing == PreparedMedia::Kind::still && (document.hasMovingLayers() || plan.sound))
        sizing = PreparedMedia::Kind::animated;
    const QSize pictureSize = MemeLayout::outputSize(sizing, pictureSizeOf(media.pixelSize));

    Support::Task<OverlayRenderer::Result> drawing =
        overlays.render(document, plan.assets, watermark, QSizeF(pictureSize), cancel);
    OverlayRenderer::Result overlay = co_await std::move(drawing);
    cancel.throwIfCancelled();

    switch (media.kind) {
    case PreparedMedia::Kind::still: {
        Support::Task<RenderedMeme> still =
            renderStill(std::move(media), std::move(overlay), pictureSize, document.effect, std::move(plan));
        co_return co_await std::move(still);
    }
    case PreparedMedia::Kind::animated: {
        Support::Task<RenderedMeme> animated =
            renderAnimated(std::move(media), std::move(overlay), pictureSize, document.effect, std::move(plan));
        co_return co_await std::move(animated);
    }
    case PreparedMedia::Kind::video:
        break;
    }
    // Video backgrounds get no effect.
    Support::Task<RenderedMeme> video = renderVideo(std::move(media), std::move(overlay), std::move(plan));
    co_return co_await std::move(video);
}

} // namespace Rendering

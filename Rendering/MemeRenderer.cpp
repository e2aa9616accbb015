#include "Rendering/MemeRenderer.h"

#include "Domain/Memes/MemeSound.h"
#include "Domain/Memes/WatermarkStamp.h"
#include "Platform/Files.h"
#include "Rendering/Effects/EffectFilter.h"
#include "Rendering/Export/FrameProvider.h"
#include "Rendering/Export/GifWriter.h"
#include "Rendering/Export/JpegWriter.h"
#include "Rendering/Fonts/FontRegistry.h"
#include "Rendering/Layers/LayerImageLoader.h"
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

// An output frame: drawn straight into opaque pixels, which the encoders take as they are, when nothing in it can
// be see-through; otherwise the general composed frame.
QImage outputFrame(const QImage& picture, const MemeLayout& layout, const std::optional<QImage>& overlay)
{
    if (!overlay || picture.isNull())
        throw RenderingError::cannotDraw();
    std::optional<QImage> frame = composeOpaqueFrame(picture, layout, *overlay);
    if (!frame)
        frame = composeFrame(picture, layout, *overlay);
    if (!frame)
        throw RenderingError::cannotDraw();
    return *std::move(frame);
}

// Where a moving meme's background frames come from: one picture, or an animation decoded as it is needed, with
// the document's effect.
struct MovingBackground {
    QImage still;
    std::optional<PictureDecoding::FrameStream> animation;
    std::optional<Domain::MemeEffect> effect;

    QImage frame(qsizetype index)
    {
        if (!animation)
            return still;
        return EffectFilter::apply(effect, animation->frame(index));
    }
};

// Composes output frame i when a writer asks for it. Each writer gets a provider of its own (the background's
// decoding state is its own), so that no frame list is ever held whole.
FrameProvider frameComposer(MovingBackground background, std::shared_ptr<const FrameSequence> sequence,
                            std::shared_ptr<const OverlayTimeline> timeline, MemeLayout layout,
                            Support::CancelToken cancel)
{
    auto state = std::make_shared<MovingBackground>(std::move(background));
    return [state, sequence, timeline, layout, cancel](qsizetype i) {
        cancel.throwIfCancelled();
        if (i < 0 || i >= sequence->size())
            throw RenderingError::cannotDraw();
        return outputFrame(state->frame(sequence->backgrounds[i]), layout,
                           timeline->frame(sequence->overlayTimes[i]));
    };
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

// The output of a still background with motion or sound, and of a GIF background. Frames are composed as the
// writers ask for them, one at a time; the GIF and the MP4 are written at the same time, each on a thread of the
// pool.
Support::Task<RenderedMeme> movingOutput(MovingBackground background, FrameSequence frames, OverlayTimeline overlay,
                                         MemeLayout layout, bool writesGif, Plan plan)
{
    if (frames.size() == 0)
        throw RenderingError::cannotDraw();
    const QList<double> delays = frames.delays;
    const auto sequence = std::make_shared<const FrameSequence>(std::move(frames));
    const auto timeline = std::make_shared<const OverlayTimeline>(std::move(overlay));

    const bool sound = plan.playsSound();
    const QSize even = evenSize(layout.canvasSize);
    auto encoding = [frames = frameComposer(background, sequence, timeline, layout, plan.cancel), delays,
                     url = plan.url(MemeRenderer::mp4Name), even, seconds = sound ? plan.soundLength() : defaultSeconds,
                     preview = plan.url(MemeRenderer::previewName)] {
        MediaCalls::encodeMP4(frames, delays, url, even.width(), even.height(), seconds);
        writeJPEG(frames(0), preview, jpegQuality);
    };
    Support::Task<void> encode = Support::inPool(std::move(encoding));
    std::exception_ptr gifFailure;
    if (writesGif) {
        auto writing = [frames = frameComposer(background, sequence, timeline, layout, plan.cancel), delays,
                        url = plan.url(MemeRenderer::gifName)] { writeGIF(frames, delays, url); };
        Support::Task<void> job = Support::inPool(std::move(writing));
        try {
            co_await std::move(job);
        } catch (...) {
            // The MP4's work is awaited all the same: it must not outlive the render.
            gifFailure = std::current_exception();
        }
    }
    co_await std::move(encode);
    if (gifFailure)
        std::rethrow_exception(gifFailure);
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

// `load` is the background's decoding, already under way on the pool.
Support::Task<RenderedMeme> renderStill(Support::Task<QImage> load, OverlayRenderer::Result overlay, Plan plan)
{
    const QImage picture = co_await std::move(load);
    const bool moving = overlay.timeline.hasMovingSlice();

    if (!moving && !plan.sound) {
        auto drawing = [picture, overlay, url = plan.url(MemeRenderer::jpegName)] {
            writeJPEG(outputFrame(picture, overlay.layout, overlay.timeline.frame(0)), url, jpegQuality);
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
        sequence = overlay.timeline.stillFrames();
    } else {
        // Only a sound moves: one picture for as long as the sound plays.
        const double length = plan.soundtrack ? plan.soundLength() : defaultSeconds;
        sequence = FrameSequence{{0}, {0}, {std::max(shortestStill, length)}};
    }
    MovingBackground background{picture, std::nullopt, std::nullopt};
    Support::Task<RenderedMeme> output = movingOutput(std::move(background), std::move(sequence),
                                                      std::move(overlay.timeline), overlay.layout, moving,
                                                      std::move(plan));
    co_return co_await std::move(output);
}

Support::Task<RenderedMeme> renderAnimated(PreparedMedia media, OverlayRenderer::Result overlay, QSize pictureSize,
                                           std::optional<Domain::MemeEffect> effect, Plan plan)
{
    auto opening = [file = media.fileURL, bound = double(std::max(pictureSize.width(), pictureSize.height()))] {
        const QString path = localPath(file);
        if (path.isEmpty())
            throw RenderingError::cannotRead(file);
        return LayerImageLoader::frameStream(path, file, bound);
    };
    Support::Task<PictureDecoding::FrameStream> open = Support::inPool(std::move(opening));
    PictureDecoding::FrameStream animation = co_await std::move(open);
    FrameSequence sequence = overlay.timeline.loopedFrames(animation.delays());
    MovingBackground background{QImage(), std::move(animation), effect};
    Support::Task<RenderedMeme> output = movingOutput(std::move(background), std::move(sequence),
                                                      std::move(overlay.timeline), overlay.layout, true,
                                                      std::move(plan));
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

    // A still background is decoded on the pool while the overlay is drawn here.
    std::optional<Support::Task<QImage>> stillPicture;
    if (media.kind == PreparedMedia::Kind::still) {
        auto loading = [file = media.fileURL, bound = double(std::max(pictureSize.width(), pictureSize.height())),
                        effect = document.effect] { return loadPicture(file, bound, effect); };
        stillPicture.emplace(Support::inPool(std::move(loading)));
    }
    // The faces this render draws with are registered here, on the calling thread, before any drawing on the
    // pool (and while the background decodes); the rest of the bundle is never read.
    for (const Domain::MemeLayer& layer : document.layers) {
        if (const auto* text = layer.content.asText())
            FontRegistry::substitutePostScriptName(text->style.font.postScriptName);
    }
    if (watermark)
        FontRegistry::substitutePostScriptName(QString::fromLatin1(Domain::WatermarkStamp::fontName));
    Support::Task<OverlayRenderer::Result> drawing =
        overlays.render(document, plan.assets, watermark, QSizeF(pictureSize), cancel);
    std::optional<OverlayRenderer::Result> drawn;
    std::exception_ptr overlayFailure;
    try {
        drawn = co_await std::move(drawing);
        cancel.throwIfCancelled();
    } catch (...) {
        overlayFailure = std::current_exception();
    }
    if (overlayFailure) {
        // The decoding is awaited all the same, and its own failure gives way to the overlay's.
        if (stillPicture) {
            try {
                co_await std::move(*stillPicture);
            } catch (...) {
            }
        }
        std::rethrow_exception(overlayFailure);
    }
    OverlayRenderer::Result overlay = *std::move(drawn);

    switch (media.kind) {
    case PreparedMedia::Kind::still: {
        Support::Task<RenderedMeme> still =
            renderStill(std::move(*stillPicture), std::move(overlay), std::move(plan));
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

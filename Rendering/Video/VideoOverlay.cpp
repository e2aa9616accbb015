#include "Rendering/Video/VideoOverlay.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/AudioTracks.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaOutput.h"
#include "Rendering/Video/VideoTracks.h"
#include "Rendering/Video/YuvOverlay.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

namespace {

constexpr int soundChunk = 1024;

// One kept audio track, carried over at its own pace.
struct CarriedAudio {
    std::unique_ptr<AudioSource> source;
    std::unique_ptr<AacTrack> track;
    bool ended = false;
    std::vector<float> left = std::vector<float>(soundChunk), right = std::vector<float>(soundChunk);

    // Writes the track's sound up to `time` seconds (everything when `time` is infinite).
    void carry(double time)
    {
        while (!ended && track->time() <= time) {
            const int count = source->read(left.data(), right.data(), soundChunk);
            track->write(left.data(), right.data(), count);
            ended = count < soundChunk;
        }
    }
};

// Copies a decoded frame into `blended` (its buffer reused once the encoder lets go of it) and blends the
// overlay over it. A still overlay is made ready once, in `still`; a moving one for each frame.
void writeBlended(const AVFrame& frame, const std::optional<QImage>& overlay, bool moving,
                  std::optional<YuvOverlay>& still, AVFrame& blended)
{
    if (blended.format != frame.format || blended.width != frame.width || blended.height != frame.height) {
        av_frame_unref(&blended);
        blended.format = frame.format;
        blended.width = frame.width;
        blended.height = frame.height;
        if (av_frame_get_buffer(&blended, 0) < 0)
            throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    }
    if (av_frame_make_writable(&blended) < 0 || av_frame_copy(&blended, &frame) < 0)
        throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    blended.color_range = AVCOL_RANGE_MPEG;
    blended.colorspace = AVCOL_SPC_BT709;
    if (!overlay)
        return;
    const QSize size(frame.width, frame.height);
    if (moving)
        YuvOverlay(*overlay, size).blendInto(blended);
    else
        (still ? *still : still.emplace(*overlay, size)).blendInto(blended);
}

} // namespace

QList<int> keptAudioTracks(const QList<int>& tracks, const QList<bool>& enabled)
{
    QList<int> enabledTracks;
    for (qsizetype i = 0; i < tracks.size() && i < enabled.size(); ++i)
        if (enabled[i])
            enabledTracks.append(tracks[i]);
    if (enabledTracks.size() < 2)
        return tracks;
    return {enabledTracks.first()};
}

QList<int> keptAudioTracks(const MediaInput& input)
{
    const QList<int> tracks = input.audioStreams();
    QList<bool> enabled;
    for (int track : tracks)
        enabled.append(input.isEnabled(track));
    return keptAudioTracks(tracks, enabled);
}

void overlayVideo(const QString& video, const MemeLayout& layout, const OverlayTimeline& timeline, QSize outputSize,
                  const QString& output, const Support::CancelToken& token)
{
    MediaInput input(video);
    const int videoIndex = input.firstVideoStream();
    if (videoIndex < 0)
        throw RenderingError::noVideoTrack();
    AVStream* source = input.stream(videoIndex);
    const AVRational timeBase = trackTimeBase(source);
    const int64_t startPts = trackStartTime(source);

    const QRectF P = layout.pictureRect;
    const QSize upright(std::max(1, int(std::lround(P.width()))), std::max(1, int(std::lround(P.height()))));
    const QTransform turn = displayTransform(source);
    // Nothing moves: the overlay is drawn once for every frame.
    const bool moving = timeline.hasMovingSlice();
    const std::optional<QImage> stillOverlay = moving ? std::nullopt : timeline.frame(0);

    MediaOutput out(output, QStringLiteral("video export"));
    H264Track picture(out, outputSize, timeBase, source->avg_frame_rate);
    std::vector<CarriedAudio> audio;
    for (int index : keptAudioTracks(input)) {
        CarriedAudio carried;
        carried.source = std::make_unique<AudioSource>(video, index);
        carried.track = std::make_unique<AacTrack>(out);
        carried.track->stream()->disposition = input.stream(index)->disposition;
        audio.push_back(std::move(carried));
    }
    out.begin();

    VideoDecoder decoder(source);
    input.keepOnly({videoIndex});
    const double frameTicks = source->avg_frame_rate.num > 0 && source->avg_frame_rate.den > 0
                                  ? 1 / (av_q2d(source->avg_frame_rate) * av_q2d(timeBase))
                                  : 1;
    // A frame that already fills the whole output upright, in the encoder's pixel format and colours, is
    // blended in place of being converted to RGB and back: the overlay goes straight into a copy of its planes,
    // only where it has coverage.
    const bool fillsOutput = turn.isIdentity() && P.topLeft() == QPointF(0, 0) && upright == outputSize;
    std::optional<YuvOverlay> stillPlanes;
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> blended(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!blended)
        throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    // One canvas serves every frame: the encoder has converted it before the next frame is drawn.
    QImage canvas;
    std::optional<int64_t> lastPts;
    const auto take = [&](const AVFrame& frame) {
        token.throwIfCancelled();
        const int64_t pts = VideoDecoder::presentationTime(frame, lastPts, startPts);
        // A frame that does not move time forward cannot be shown.
        if (lastPts && pts <= *lastPts)
            return;
        lastPts = pts;
        const double time = (pts - startPts) * av_q2d(timeBase);
        for (CarriedAudio& carried : audio)
            carried.carry(time);
        // Each frame keeps its declared length; the muxer times all but the last by the next frame's start.
        const int64_t declared = frame.pkt_duration > 0 ? frame.pkt_duration : int64_t(std::llround(frameTicks));
        const int64_t duration = std::max<int64_t>(1, declared);
        if (fillsOutput && isH264Picture(frame, outputSize)) {
            writeBlended(frame, moving ? timeline.frame(time) : stillOverlay, moving, stillPlanes, *blended);
            picture.write(*blended, pts, duration);
            return;
        }
        if (canvas.isNull()) {
            canvas = QImage(outputSize, QImage::Format_RGB32);
            if (canvas.isNull())
                throw RenderingError::cannotDraw();
        }
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.drawImage(P.topLeft(), decoder.picture(frame, turn, upright));
            const std::optional<QImage> overlay = moving ? timeline.frame(time) : stillOverlay;
            if (overlay)
                painter.drawImage(QPointF(0, 0), *overlay);
        }
        picture.write(canvas, pts, duration);
    };

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw RenderingError::cannotEncode(QStringLiteral("video export"));
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> owned(packet, [](AVPacket* p) { av_packet_free(&p); });
    while (av_read_frame(input.context(), packet) >= 0) {
        if (packet->stream_index == videoIndex)
            decoder.decode(packet, take);
        av_packet_unref(packet);
    }
    decoder.decode(nullptr, take);
    picture.finish();
    for (CarriedAudio& carried : audio) {
        carried.carry(INFINITY);
        carried.track->finish();
    }
    out.finish();
}

} // namespace Rendering

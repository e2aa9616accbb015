#include "Rendering/Video/VideoOverlay.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/AudioTracks.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaOutput.h"
#include "Rendering/Video/VideoTracks.h"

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
    // One canvas serves every frame: the encoder has converted it before the next frame is drawn.
    QImage canvas(outputSize, QImage::Format_RGB32);
    if (canvas.isNull())
        throw RenderingError::cannotDraw();
    std::optional<int64_t> lastPts;
    const auto take = [&](const AVFrame& frame) {
        token.throwIfCancelled();
        const int64_t pts = VideoDecoder::presentationTime(frame, lastPts, startPts);
        // A frame that does not move time forward cannot be shown.
        if (lastPts && pts <= *lastPts)
            return;
        lastPts = pts;
        const double time = (pts - startPts) * av_q2d(timeBase);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.drawImage(P.topLeft(), decoder.picture(frame, turn, upright));
            const std::optional<QImage> overlay = moving ? timeline.frame(time) : stillOverlay;
            if (overlay)
                painter.drawImage(QPointF(0, 0), *overlay);
        }
        for (CarriedAudio& carried : audio)
            carried.carry(time);
        // Each frame keeps its declared length; the muxer times all but the last by the next frame's start.
        const int64_t declared = frame.pkt_duration > 0 ? frame.pkt_duration : int64_t(std::llround(frameTicks));
        picture.write(canvas, pts, std::max<int64_t>(1, declared));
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

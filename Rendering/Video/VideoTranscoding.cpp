/*
 * Re-encodes a stretch of a source video as a new file at a constant frame rate, with the first
 * enabled audio track written alongside. The writer opens the first video stream, seeks near the
 * plan's start and decodes packets. For each decoded frame it emits every output frame that falls
 * before that frame's time, each showing the frame held before it. Sound is written up to each
 * emitted picture's time, so the two tracks interleave. Tracks must be created before the output
 * begins, and the sound source is skipped to the start only after that; any exception removes the
 * output file.
 */
#include "Rendering/Video/VideoTranscoding.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaOutput.h"

#include <QFile>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

namespace {

// Samples per channel read on each pass of CarriedSound::carry; it also sizes both channel
// buffers.
constexpr int transcodeSoundChunk = 1024;

// Answers -1 when no audio stream is enabled; callers test for >= 0.
int firstEnabledAudio(const MediaInput& input)
{
    for (int index : input.audioStreams())
        if (input.isEnabled(index))
            return index;
    return -1;
}

double averageFrameRate(const AVStream* stream)
{
    const AVRational rate = stream->avg_frame_rate;
    // A zero or negative part means the file gives no usable rate, so 0 is answered instead of
    // dividing by zero or giving a negative rate.
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

// The source's sound from the plan's start, cut at its length, carried into the output beside the pictures.
class CarriedSound {
public:
    // m_left starts as the kept length in samples, rounded to the nearest one.
    CarriedSound(const QString& path, int stream, MediaOutput& output, const TranscodePlan& plan)
        : m_source(std::make_unique<AudioSource>(path, stream)),
          m_track(std::make_unique<AacTrack>(output, plan.audio)),
          m_left(std::llround(plan.length * MixFormat::sampleRate)), m_start(plan.start)
    {
    }

    // After the output has begun.
    void skipToStart() { m_source->skip(std::llround(m_start * MixFormat::sampleRate)); }

    // Writes the sound up to `time` seconds of the output.
    void carry(double time)
    {
        // Stops once the track's time passes `time`, so the sound runs at most one chunk ahead of
        // the pictures.
        while (m_left > 0 && !m_ended && m_track->time() <= time) {
            // Example: with 1500 samples left, one pass reads 1024 and the next reads 476.
            const int wanted = int(std::min<qint64>(transcodeSoundChunk, m_left));
            const int count = m_source->read(m_leftChannel.data(), m_rightChannel.data(), wanted);
            m_track->write(m_leftChannel.data(), m_rightChannel.data(), count);
            m_left -= count;
            // A read shorter than asked means the source ran out, so a source shorter than the
            // plan ends the sound early.
            m_ended = count < wanted;
        }
    }

    void finish()
    {
        // With an infinite time, the loop runs until m_left reaches zero or the source ends.
        carry(INFINITY);
        m_track->finish();
    }

private:
    std::unique_ptr<AudioSource> m_source;
    std::unique_ptr<AacTrack> m_track;
    // Samples still to write.
    qint64 m_left;
    double m_start;
    bool m_ended = false;
    std::vector<float> m_leftChannel = std::vector<float>(transcodeSoundChunk);
    std::vector<float> m_rightChannel = std::vector<float>(transcodeSoundChunk);
};

void writeTranscode(const QString& inputPath, const QString& outputPath, const TranscodePlan& plan,
                    const QString& fallback, const Support::CancelToken& token)
{
    MediaInput input(inputPath);
    const int videoIndex = input.firstVideoStream();
    if (videoIndex < 0)
        throw RenderingError::noVideoTrack();
    AVStream* source = input.stream(videoIndex);
    const AVRational timeBase = trackTimeBase(source);
    const int64_t startPts = trackStartTime(source);
    const QTransform turn = displayTransform(source);
    const QSize upright = turnedSize(QSize(source->codecpar->width, source->codecpar->height), turn);
    // Clamped to 1 so the 1/fps time base stays valid for a zero plan rate. Example for `frames`:
    // 2.0 s at 30 fps gives 60 and 2.01 s gives ceil(60.3) = 61; the 1e-6 keeps a product such as
    // 60.0000001 from becoming 61.
    const int fps = std::max(1, plan.framesPerSecond);
    // Every output frame starts before the end of the kept stretch.
    const qint64 frames = std::max<qint64>(1, qint64(std::ceil(plan.length * fps - 1e-6)));

    MediaOutput output(outputPath, fallback);
    H264Track pictures(output, plan.outputSize, AVRational{1, fps}, AVRational{fps, 1}, plan.video);
    std::unique_ptr<CarriedSound> sound;
    if (const int audioIndex = firstEnabledAudio(input); audioIndex >= 0)
        sound = std::make_unique<CarriedSound>(inputPath, audioIndex, output, plan);
    // Both tracks must exist before the output begins.
    output.begin();
    if (sound)
        sound->skipToStart();

    VideoDecoder decoder(source);
    input.keepOnly({videoIndex});
    if (plan.start > 0) {
        // To the key frame at or before the start; without it, everything before the start is decoded.
        const int64_t target = startPts + int64_t(plan.start / av_q2d(timeBase));
        // Example: a start of 3 s with a 1/90000 time base targets 270000 ticks past startPts.
        av_seek_frame(input.context(), videoIndex, target, AVSEEK_FLAG_BACKWARD);
    }

    const auto freeFrame = [](AVFrame* frame) { av_frame_free(&frame); };
    // Holds a clone, so the frame outlives the decoder callback that lent it.
    std::unique_ptr<AVFrame, decltype(freeFrame)> held(nullptr, freeFrame);
    // The rendered picture of `held`, reset whenever `held` changes, so a source frame shown over
    // several output frames is rendered once.
    std::optional<QImage> heldPicture;
    qint64 next = 0;
    // Frames whose time is not later than this are dropped.
    std::optional<int64_t> lastPts;

    const auto render = [&](const AVFrame& frame) {
        if (!plan.crop)
            return decoder.picture(frame, turn, plan.outputSize);
        // The crop is cut from the full upright picture and then scaled only when its size differs
        // from the output's.
        const QImage kept = decoder.picture(frame, turn, upright).copy(*plan.crop);
        return kept.size() == plan.outputSize ? kept
                                              : kept.scaled(plan.outputSize, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation);
    };
    // Output frame `next` shows the held source frame: the last one that starts at or before its time.
    const auto emitHeld = [&] {
        if (!heldPicture)
            heldPicture = render(*held);
        // Output frame `next` is written at timestamp `next` with duration 1 in the 1/fps base.
        pictures.write(*heldPicture, next, 1);
        ++next;
        if (sound)
            sound->carry(double(next) / fps);
    };
    const auto take = [&](const AVFrame& frame) {
        token.throwIfCancelled();
        // Once every output frame is written, later decoded frames are ignored.
        if (next >= frames)
            return;
        const int64_t pts = VideoDecoder::presentationTime(frame, lastPts, startPts);
        if (lastPts && pts <= *lastPts)
            return;
        lastPts = pts;
        const double time = (pts - startPts) * av_q2d(timeBase);
        // Example: start 0 at 30 fps, with a frame held at 0 and a new one at 0.1 s, output frames
        // 0 to 2 (0, 0.033, 0.067 s) show the held frame. Frame 3, at 0.1 s, is not below 0.1 -
        // 1e-4, so it waits for the new frame. Frames before the start only replace the held one.
        while (held && next < frames && plan.start + double(next) / fps < time - 1e-4)
            emitHeld();
        if (next >= frames)
            return;
        held.reset(av_frame_clone(&frame));
        // A failed clone is reported as an encoding failure.
        if (!held)
            throw RenderingError::cannotEncode(fallback);
        heldPicture.reset();
    };

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw RenderingError::cannotEncode(fallback);
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> ownedPacket(packet, [](AVPacket* p) { av_packet_free(&p); });
    // Reading stops as soon as all output frames are written.
    while (next < frames && av_read_frame(input.context(), packet) >= 0) {
        token.throwIfCancelled();
        if (packet->stream_index == videoIndex)
            decoder.decode(packet, take);
        av_packet_unref(packet);
    }
    // A null packet drains the frames still buffered in the decoder.
    decoder.decode(nullptr, take);
    // No frame was ever accepted, so nothing can be written.
    if (!held)
        throw RenderingError::cannotEncode(fallback);
    // The last source frame stays on screen to the end of the stretch.
    while (next < frames) {
        token.throwIfCancelled();
        emitHeld();
    }
    pictures.finish();
    // Writes whatever sound remains after the last picture.
    if (sound)
        sound->finish();
    output.finish();
}

} // namespace

std::optional<VideoSourceFacts> videoSourceFacts(const QString& path)
{
    const MediaInput input(path);
    const int videoIndex = input.firstVideoStream();
    if (videoIndex < 0)
        return std::nullopt;
    const AVStream* stream = input.stream(videoIndex);
    const QTransform turn = displayTransform(stream);
    // hasSound uses the same rule as the transcoder to choose the track it would carry.
    return VideoSourceFacts{turnedSize(QSize(stream->codecpar->width, stream->codecpar->height), turn),
                            averageFrameRate(stream), input.duration(), firstEnabledAudio(input) >= 0};
}

void transcodeVideo(const QString& input, const QString& output, const TranscodePlan& plan, const QString& fallback,
                    const Support::CancelToken& token)
{
    try {
        writeTranscode(input, output, plan, fallback, token);
    } catch (...) {
        // The writer has closed the file by now: a broken or cancelled output is never left behind.
        QFile::remove(output);
        // The original exception reaches the caller once the partial file is gone.
        throw;
    }
}

} // namespace Rendering

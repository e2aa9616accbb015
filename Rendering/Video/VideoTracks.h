#pragma once

#include <QImage>
#include <QSize>
#include <QTransform>
#include <functional>
#include <map>
#include <optional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

extern "C" {
#include <libavutil/rational.h>
}

namespace Rendering {

class MediaOutput;

// Decodes one video track of an input.
class VideoDecoder {
public:
    // Throws RenderingError::cannotEncode when the track's codec cannot be decoded.
    explicit VideoDecoder(const AVStream* stream);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Sends one packet of the track (none at the end, to drain the decoder) and hands every frame that comes
    // out to `take`. A damaged packet is dropped.
    void decode(const AVPacket* packet, const std::function<void(const AVFrame&)>& take);

    // When a decoded frame is shown, in its track's time base: its own best guess, else one tick after the
    // previous frame, else the track's start.
    static int64_t presentationTime(const AVFrame& frame, std::optional<int64_t> previous, int64_t start);

    // The frame turned upright by `turn` (a display transform) and scaled to `upright`, as an opaque picture.
    QImage picture(const AVFrame& frame, const QTransform& turn, QSize upright);

private:
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    QImage m_scaled;
};

// Whether a decoded frame already is a picture an H264Track of `size` takes as it is: yuv420p of that size, read
// as BT.709 in limited range by the rules VideoDecoder::picture reads colours with.
bool isH264Picture(const AVFrame& frame, QSize size);

// The size a frame of `stored` pixels has once turned by `turn`.
QSize turnedSize(QSize stored, const QTransform& turn);

// How an H.264 track is encoded: an x264 speed preset with either a constant quality or an average bit rate.
struct H264Settings {
    const char* preset = "veryfast";
    // Constant quality (lower is better); used when no bit rate is given.
    int crf = 20;
    // Average bits per second.
    std::optional<qint64> bitRate;
    // At most this many frames between key frames; the encoder's choice when absent.
    std::optional<int> keyFrameInterval;
};

// An H.264 track (High profile, yuv420p, BT.709) of an output file, fed with pictures of its size. Made before the
// output begins.
class H264Track {
public:
    // `timeBase` is the unit of the times given to write; `frameRate` a hint (0/1 when unknown).
    H264Track(MediaOutput& output, QSize size, AVRational timeBase, AVRational frameRate,
              const H264Settings& settings = {});
    ~H264Track();
    H264Track(const H264Track&) = delete;
    H264Track& operator=(const H264Track&) = delete;

    // Encodes a picture shown from `pts` for `duration` (both in the time base); the picture is scaled to the
    // track's size.
    void write(const QImage& picture, int64_t pts, int64_t duration);
    // Encodes a yuv420p frame of the track's size, BT.709 limited range (see isH264Picture), as it is; throws
    // RenderingError::cannotEncode for any other.
    void write(const AVFrame& picture, int64_t pts, int64_t duration);
    void finish();

private:
    void send(AVFrame* frame);
    void release();

    MediaOutput& m_output;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    // A reference to a caller's frame while it is sent.
    AVFrame* m_lent = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    // Each frame's presentation time and how long it is shown, so the last frame keeps its whole duration.
    std::map<int64_t, int64_t> m_durations;
};

} // namespace Rendering

#include "Rendering/Export/Mp4Writer.h"

#include "Rendering/RenderingError.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <algorithm>
#include <cmath>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace Rendering {

namespace {

constexpr int timeScale = 600;
constexpr double minimumSeconds = 3;
constexpr double maximumSeconds = 30;
constexpr double largestSide = 8192;

[[noreturn]] void fail(const QString& text)
{
    throw RenderingError::cannotEncode(text);
}

QString describe(int error, const char* fallback)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) == 0 && text[0])
        return QString::fromUtf8(text);
    return QString::fromLatin1(fallback);
}

// Owns the FFmpeg objects of one encode.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool headerWritten = false;
    // Each frame's presentation time and how long it is shown, both in 1/600 s.
    std::map<int64_t, int64_t> durations;

    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    void open(const QString& path, int width, int height)
    {
        const QByteArray file = QFile::encodeName(path);
        int error = avformat_alloc_output_context2(&format, nullptr, "mp4", file.constData());
        if (error < 0 || !format)
            fail(describe(error, "mp4"));
        // The muxer reopens the file for its second pass (index first): that too may use files only.
        format->protocol_whitelist = av_strdup("file");
        const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
        if (!h264)
            fail(QStringLiteral("mp4 input"));
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(h264);
        if (!stream || !codec)
            fail(QStringLiteral("mp4 input"));
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = AVRational{1, timeScale};
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->profile = FF_PROFILE_H264_HIGH;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(codec->priv_data, "profile", "high", 0);
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
        error = avcodec_open2(codec, h264, nullptr);
        if (error < 0)
            fail(QStringLiteral("mp4 input"));
        error = avcodec_parameters_from_context(stream->codecpar, codec);
        if (error < 0)
            fail(QStringLiteral("mp4 input"));
        stream->time_base = codec->time_base;

        // Only the file protocol, whatever the path looks like.
        AVDictionary* protocols = nullptr;
        av_dict_set(&protocols, "protocol_whitelist", "file", 0);
        const QByteArray target = "file:" + file; // a colon in the path never reads as a protocol name
        error = avio_open2(&format->pb, target.constData(), AVIO_FLAG_WRITE, nullptr, &protocols);
        av_dict_free(&protocols);
        if (error < 0)
            fail(describe(error, "mp4"));
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        error = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (error < 0)
            fail(describe(error, "mp4"));
        headerWritten = true;

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet)
            fail(QStringLiteral("pixel buffer"));
        frame->format = codec->pix_fmt;
        frame->width = width;
        frame->height = height;
        frame->color_primaries = codec->color_primaries;
        frame->color_trc = codec->color_trc;
        frame->colorspace = codec->colorspace;
        frame->color_range = codec->color_range;
        if (av_frame_get_buffer(frame, 0) < 0)
            fail(QStringLiteral("pixel buffer"));
    }

    void append(const QImage& picture, int64_t pts, int64_t duration)
    {
        // Frames are opaque; any transparency shows as black, as premultiplied pixels are.
        const QImage rgbx = picture.convertToFormat(QImage::Format_RGBX8888);
        if (rgbx.isNull())
            fail(QStringLiteral("pixel buffer"));
        scaler = sws_getCachedContext(scaler, rgbx.width(), rgbx.height(), AV_PIX_FMT_RGB0, codec->width,
                                      codec->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler || av_frame_make_writable(frame) < 0)
            fail(QStringLiteral("pixel buffer"));
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
        const uint8_t* source[4] = {rgbx.constBits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(rgbx.bytesPerLine()), 0, 0, 0};
        if (sws_scale(scaler, source, strides, 0, rgbx.height(), frame->data, frame->linesize) != codec->height)
            fail(QStringLiteral("pixel buffer"));
        frame->pts = pts;
        durations[pts] = duration;
        send(frame);
    }

    void send(AVFrame* input)
    {
        int error = avcodec_send_frame(codec, input);
        if (error < 0)
            fail(describe(error, "mp4"));
        for (;;) {
            error = avcodec_receive_packet(codec, packet);
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
                return;
            if (error < 0)
                fail(describe(error, "mp4"));
            // The last frame keeps its whole delay: the muxer ends the track at the last packet's end.
            const auto known = durations.find(packet->pts);
            if (known != durations.end())
                packet->duration = known->second;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            error = av_interleaved_write_frame(format, packet);
            if (error < 0)
                fail(describe(error, "mp4"));
        }
    }

    void finish()
    {
        send(nullptr);
        const int error = av_write_trailer(format);
        if (error < 0)
            fail(describe(error, "mp4"));
    }
};

} // namespace

void encodeMP4(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    QFile::remove(path);
    if (path.isEmpty())
        fail(QStringLiteral("mp4"));
    // Sizes are checked before they become integers; H.264 in 4:2:0 needs even sides.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 2 || height < 2 || width > largestSide
        || height > largestSide)
        fail(QStringLiteral("mp4 input"));
    const int w = int(width) / 2 * 2;
    const int h = int(height) / 2 * 2;

    const qsizetype count = std::min(frames.size(), delays.size());
    QList<double> shown;
    double total = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double delay = std::isfinite(delays[i]) ? std::max(0.0, delays[i]) : 0.0;
        shown.append(delay);
        total += delay;
    }
    const double target = std::isfinite(seconds) ? std::max(seconds, minimumSeconds) : minimumSeconds;
    // Sums of delays like 15 × 1/15 s fall a hair short of a whole; that must not ask for one more loop.
    const int loops = total > 0 ? std::max(1, int(std::ceil(target / total - 1e-9))) : 1;

    // The timetable first: which frame starts when, in 1/600 s. A frame shown for less than one tick gives its
    // place to the frame after it. Times are compared in ticks, so sums like 450 × 1/15 s count as 30 s.
    struct Entry {
        qsizetype frame;
        int64_t start;
    };
    std::vector<Entry> entries;
    const int64_t stop = std::llround(maximumSeconds * timeScale);
    double t = 0;
    for (int loop = 0; loop < loops && std::llround(t * timeScale) < stop; ++loop) {
        for (qsizetype i = 0; i < count; ++i) {
            const int64_t start = int64_t(std::llround(t * timeScale));
            if (start >= stop)
                break;
            if (!entries.empty() && start <= entries.back().start)
                entries.back().frame = i;
            else
                entries.push_back({i, start});
            t += shown[i];
        }
    }
    if (entries.empty())
        fail(QStringLiteral("mp4"));
    const int64_t end = std::max<int64_t>(std::llround(t * timeScale), entries.back().start + 1);

    Encoder encoder;
    encoder.open(path, w, h);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const int64_t next = e + 1 < entries.size() ? entries[e + 1].start : end;
        encoder.append(frames[entries[e].frame], entries[e].start, next - entries[e].start);
    }
    encoder.finish();
}

Support::Task<void> writeMP4(QList<QImage> frames, QList<double> delays, QUrl file, double width, double height,
                             double seconds)
{
    // Encoding takes long: it runs on the thread pool with its own copies of the (shared) frames. The future is
    // made in a statement of its own: GCC 12 destroys a lambda's captures twice when the lambda is a temporary of
    // a co_await expression.
    QFuture<std::exception_ptr> encoding = QtConcurrent::run([frames, delays, file, width, height, seconds] {
        try {
            encodeMP4(frames, delays, file, width, height, seconds);
            return std::exception_ptr();
        } catch (...) {
            return std::current_exception();
        }
    });
    const std::exception_ptr failure = co_await encoding;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Rendering

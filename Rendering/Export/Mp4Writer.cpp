#include "Rendering/Export/Mp4Writer.h"

#include "Rendering/Export/Mp4Timetable.h"
#include "Rendering/RenderingError.h"

#include <QFile>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace Rendering {

namespace {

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

// The layout of a picture's own memory as swscale reads it. RGB32 and premultiplied ARGB32 are 32-bit words
// 0xAARRGGBB: B, G, R, A bytes on a little-endian machine. Ignoring alpha shows transparency as black, as drawing
// the picture into an opaque frame over black does.
AVPixelFormat mp4SourceLayout()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
}

// The x264 encoder of one MP4, fed pictures and handing out its packets in decode order (times in 1/600 s).
struct Mp4Encoder {
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    Mp4Encoder(int width, int height)
    {
        const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
        if (!h264)
            fail(QStringLiteral("mp4 input"));
        codec = avcodec_alloc_context3(h264);
        if (!codec)
            fail(QStringLiteral("mp4 input"));
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = AVRational{1, Mp4Timetable::timeScale};
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->profile = FF_PROFILE_H264_HIGH;
        // MP4 keeps the parameter sets in its index.
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(codec->priv_data, "profile", "high", 0);
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
        if (avcodec_open2(codec, h264, nullptr) < 0)
            fail(QStringLiteral("mp4 input"));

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

    ~Mp4Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    Mp4Encoder(const Mp4Encoder&) = delete;
    Mp4Encoder& operator=(const Mp4Encoder&) = delete;

    template<typename Take>
    void append(const QImage& picture, int64_t pts, Take&& take)
    {
        // swscale reads the picture's own memory where it can. Other layouts are converted to one of those two,
        // so that straight alpha too shows over black.
        QImage converted;
        const QImage* source = &picture;
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied) {
            converted = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32);
            source = &converted;
        }
        if (source->isNull())
            fail(QStringLiteral("pixel buffer"));
        scaler = sws_getCachedContext(scaler, source->width(), source->height(), mp4SourceLayout(), codec->width,
                                      codec->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler || av_frame_make_writable(frame) < 0)
            fail(QStringLiteral("pixel buffer"));
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
        const uint8_t* planes[4] = {source->constBits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(source->bytesPerLine()), 0, 0, 0};
        if (sws_scale(scaler, planes, strides, 0, source->height(), frame->data, frame->linesize) != codec->height)
            fail(QStringLiteral("pixel buffer"));
        frame->pts = pts;
        send(frame, take);
    }

    template<typename Take>
    void finish(Take&& take)
    {
        send(nullptr, take);
    }

private:
    template<typename Take>
    void send(AVFrame* input, Take& take)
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
            take(packet);
            av_packet_unref(packet);
        }
    }
};

// The MP4 file (moov atom first) of one H.264 track, written from packets in decode order.
struct Mp4File {
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVRational timeBase{1, Mp4Timetable::timeScale};

    Mp4File(const QString& path, const AVCodecContext* codec)
    {
        const QByteArray file = QFile::encodeName(path);
        int error = avformat_alloc_output_context2(&format, nullptr, "mp4", file.constData());
        if (error < 0 || !format)
            fail(describe(error, "mp4"));
        // The muxer reopens the file for its second pass (index first): that too may use files only.
        format->protocol_whitelist = av_strdup("file");
        stream = avformat_new_stream(format, nullptr);
        packet = av_packet_alloc();
        if (!stream || !packet || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            fail(QStringLiteral("mp4 input"));
        stream->time_base = timeBase;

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
    }

    ~Mp4File()
    {
        av_packet_free(&packet);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    Mp4File(const Mp4File&) = delete;
    Mp4File& operator=(const Mp4File&) = delete;

    // Writes a copy of `encoded` shown `shift` ticks later. Its duration is the timetable's for the frame it shows:
    // the muxer ends the track at the last packet's end, so the last frame keeps its whole delay.
    void write(const AVPacket* encoded, int64_t shift, int64_t duration)
    {
        int error = av_packet_ref(packet, encoded);
        if (error < 0)
            fail(describe(error, "mp4"));
        packet->pts += shift;
        packet->dts += shift;
        packet->duration = duration;
        av_packet_rescale_ts(packet, timeBase, stream->time_base);
        packet->stream_index = stream->index;
        error = av_interleaved_write_frame(format, packet);
        av_packet_unref(packet);
        if (error < 0)
            fail(describe(error, "mp4"));
    }

    void finish()
    {
        const int error = av_write_trailer(format);
        if (error < 0)
            fail(describe(error, "mp4"));
    }
};

// How long the frame a packet shows lasts, by the packet's presentation time.
class Mp4Durations {
public:
    Mp4Durations(const Mp4Timetable& timetable, qsizetype entries)
    {
        for (qsizetype e = 0; e < entries; ++e)
            m_durations[timetable.entries[std::size_t(e)].start] = timetable.entries[std::size_t(e)].duration;
    }

    int64_t of(const AVPacket* packet) const
    {
        const auto known = m_durations.find(packet->pts);
        return known != m_durations.end() ? known->second : packet->duration;
    }

private:
    std::map<int64_t, int64_t> m_durations;
};

// Packets kept in memory, each owning its data.
struct KeptPackets {
    std::vector<AVPacket*> packets;

    KeptPackets() = default;
    KeptPackets(const KeptPackets&) = delete;
    KeptPackets& operator=(const KeptPackets&) = delete;
    ~KeptPackets()
    {
        for (AVPacket*& packet : packets)
            av_packet_free(&packet);
    }

    void keep(const AVPacket* packet)
    {
        AVPacket* copy = av_packet_clone(packet);
        if (!copy)
            fail(QStringLiteral("mp4"));
        packets.push_back(copy);
    }
};

// Every frame of the timetable through the encoder, straight into the file.
void encodeEveryFrame(const FrameProvider& frames, const Mp4Timetable& timetable, const QString& path, int width,
                      int height)
{
    Mp4Encoder encoder(width, height);
    Mp4File file(path, encoder.codec);
    const Mp4Durations durations(timetable, qsizetype(timetable.entries.size()));
    auto write = [&](const AVPacket* packet) { file.write(packet, 0, durations.of(packet)); };
    for (const Mp4Timetable::Entry& entry : timetable.entries)
        encoder.append(frames(entry.frame), entry.start, write);
    encoder.finish(write);
    file.finish();
}

// The first loop encoded once and its packets written for every loop, shifted; false when they cannot stand for
// the later loops (the file is then to be written again from the start).
bool encodeFirstLoopOnce(const FrameProvider& frames, const Mp4Timetable& timetable, const QString& path,
                         int width, int height)
{
    Mp4Encoder encoder(width, height);
    // Opened first, so that a file that cannot be written fails before any encoding.
    Mp4File file(path, encoder.codec);
    KeptPackets loop;
    auto keep = [&](const AVPacket* packet) { loop.keep(packet); };
    for (qsizetype e = 0; e < timetable.loopEntries; ++e) {
        const Mp4Timetable::Entry& entry = timetable.entries[std::size_t(e)];
        encoder.append(frames(entry.frame), entry.start, keep);
    }
    encoder.finish(keep);

    std::vector<EncodedPacketTimes> times;
    for (const AVPacket* packet : loop.packets)
        times.push_back({packet->pts, packet->dts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
    if (!canRepeatFirstLoop(timetable, times))
        return false;

    // Within each loop the frames keep the first loop's durations; a last loop cut short ends where its next
    // frame would have started, which is its last frame's duration in the first loop too.
    const Mp4Durations durations(timetable, timetable.loopEntries);
    for (qsizetype l = 0; l < timetable.loopCount(); ++l) {
        const qsizetype count = timetable.entriesOfLoop(l);
        for (qsizetype p = 0; p < count; ++p) {
            const AVPacket* packet = loop.packets[std::size_t(p)];
            file.write(packet, l * timetable.loopTicks, durations.of(packet));
        }
    }
    file.finish();
    return true;
}

} // namespace

void encodeMP4(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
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

    const Mp4Timetable timetable = Mp4Timetable::make(delays, seconds);
    if (timetable.entries.empty())
        fail(QStringLiteral("mp4"));
    // x264 starts with a key frame and closes its groups of pictures, so a loop's packets can usually be written
    // again for the next loop: half the encoding of a two-loop video. Where they cannot, every frame is encoded.
    // A loop of one frame is one key frame, which cannot follow itself.
    if (timetable.repeatsFirstLoop() && timetable.loopEntries > 1
        && encodeFirstLoopOnce(frames, timetable, path, w, h))
        return;
    encodeEveryFrame(frames, timetable, path, w, h);
}

void encodeMP4(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds)
{
    const QList<double> paired = delays.first(std::min(frames.size(), delays.size()));
    const FrameProvider provider = [&frames](qsizetype index) { return frames[index]; };
    encodeMP4(provider, paired, file, width, height, seconds);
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

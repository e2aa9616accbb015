/*
 * Writes media files for tests with FFmpeg and reads them back. Writers build MP4 files holding
 * H.264 video and AAC tone tracks, bare concatenated MP2 streams whose rate and channels change
 * part by part, and GIFs. Readers report track facts, decode video frames to QImages and measure
 * the RMS level of audio over a time window. The RAII structs Output, Codec and Input own the
 * FFmpeg contexts; Codec::send encodes a frame and writes its packets. Any failing FFmpeg call
 * throws std::runtime_error through check.
 */
#include "Rendering/Media/MediaFixtures.h"

#include "Support/Kit/GifFixture.h"

#include <QFile>
#include <QPainter>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace MediaFixtures {

// A premultiplied ARGB picture filled with one colour.
QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}


namespace {

// FFmpeg reports failure as a negative code; the step's name goes into the thrown message.
void check(int result, const char* what)
{
    if (result < 0)
        throw std::runtime_error(std::string("fixture: ") + what + " failed");
}

// The default video picture: left half red, right half green; the frame index is ignored. With an
// odd width the green half gets the extra column, e.g. width 5 gives 2 red and 3 green.
QImage halves(int, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::green);
    return image;
}

// Owns the output format context; the file is closed only if one was opened, then the context is
// freed.
struct Output {
    AVFormatContext* context = nullptr;
    ~Output()
    {
        if (context && context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// Owns an encoder or decoder context along with a reusable frame and packet, which are allocated
// on construction and freed together.
struct Codec {
    AVCodecContext* context = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~Codec()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    // Sends one frame, or nullptr to flush, then writes every packet that is ready, with
    // timestamps rescaled from the codec's time base to the stream's.
    void send(AVFormatContext* output, AVStream* stream, AVFrame* input)
    {
        check(avcodec_send_frame(context, input), "encode");
        while (avcodec_receive_packet(context, packet) == 0) {
            // Every video frame lasts one tick of the frame rate, the last one included.
            if (packet->duration <= 0 && context->codec_type == AVMEDIA_TYPE_VIDEO)
                packet->duration = 1;
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(output, packet), "write");
        }
    }
};

// Adds a stereo AAC stream at 44100 Hz with planar float samples at 128 kb/s; the 1/44100 time
// base makes a pts count samples. The new stream comes back through the reference parameter.
std::unique_ptr<Codec> openAudio(AVFormatContext* output, AVStream*& stream)
{
    auto codec = std::make_unique<Codec>();
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    stream = avformat_new_stream(output, nullptr);
    codec->context = avcodec_alloc_context3(aac);
    codec->context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->context->sample_rate = 44100;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&codec->context->ch_layout, &stereo);
    codec->context->bit_rate = 128000;
    codec->context->time_base = AVRational{1, 44100};
    // Containers that want codec headers up front, like MP4, need the global-header flag set
    // before the encoder opens.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(codec->context, aac, nullptr), "open aac");
    check(avcodec_parameters_from_context(stream->codecpar, codec->context), "aac parameters");
    stream->time_base = codec->context->time_base;
    return codec;
}

// Encodes tone.seconds of a sine wave in chunks of the encoder's frame size, e.g. 0.5 s at 44100
// Hz is 22050 samples; the last chunk holds only the remainder. Both channels get the same value,
// it is silent before tone.silentFor, and the encoder is flushed at the end.
void writeTone(Codec& codec, AVFormatContext* output, AVStream* stream, const Tone& tone)
{
    const int rate = codec.context->sample_rate;
    const int64_t total = std::llround(tone.seconds * rate);
    const int frameSize = codec.context->frame_size;
    for (int64_t done = 0; done < total; done += frameSize) {
        const int count = int(std::min<int64_t>(frameSize, total - done));
        av_frame_unref(codec.frame);
        codec.frame->nb_samples = count;
        codec.frame->format = AV_SAMPLE_FMT_FLTP;
        codec.frame->sample_rate = rate;
        av_channel_layout_copy(&codec.frame->ch_layout, &codec.context->ch_layout);
        check(av_frame_get_buffer(codec.frame, 0), "audio frame");
        for (int i = 0; i < count; ++i) {
            const double time = double(done + i) / rate;
            const float value =
                time < tone.silentFor ? 0.f : float(tone.amplitude * std::sin(2 * std::numbers::pi * tone.hertz * time));
            reinterpret_cast<float*>(codec.frame->data[0])[i] = value;
            reinterpret_cast<float*>(codec.frame->data[1])[i] = value;
        }
        // The pts is the index of the chunk's first sample, matching the 1/rate time base.
        codec.frame->pts = done;
        codec.send(output, stream, codec.frame);
    }
    codec.send(output, stream, nullptr);
}

// Opens the file and writes the container header; every stream must already be added and
// configured before this.
void begin(Output& out, const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    check(avio_open(&out.context->pb, file.constData(), AVIO_FLAG_WRITE), "open output");
    check(avformat_write_header(out.context, nullptr), "header");
}

// Opens a file and probes its streams on construction, throwing on failure, and closes it on
// destruction.
struct Input {
    AVFormatContext* context = nullptr;
    explicit Input(const QString& path)
    {
        check(avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr), "open input");
        check(avformat_find_stream_info(context, nullptr), "stream info");
    }
    ~Input() { avformat_close_input(&context); }

    // Index of the first stream of the given media type, or -1 when there is none.
    int first(AVMediaType type) const
    {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (context->streams[i]->codecpar->codec_type == type)
                return int(i);
        return -1;
    }
};

// Decodes every frame of one track, handing each with its time in seconds.
void decodeTrack(Input& input, int index, const std::function<void(AVFrame*, double)>& take)
{
    AVStream* stream = input.context->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    Codec codec;
    codec.context = avcodec_alloc_context3(decoder);
    check(avcodec_parameters_to_context(codec.context, stream->codecpar), "decoder parameters");
    codec.context->pkt_timebase = stream->time_base;
    check(avcodec_open2(codec.context, decoder, nullptr), "open decoder");
    const auto drain = [&] {
        while (avcodec_receive_frame(codec.context, codec.frame) == 0) {
            const double time = codec.frame->best_effort_timestamp * av_q2d(stream->time_base);
            take(codec.frame, time);
            av_frame_unref(codec.frame);
        }
    };
    while (av_read_frame(input.context, codec.packet) >= 0) {
        if (codec.packet->stream_index == index) {
            avcodec_send_packet(codec.context, codec.packet);
            drain();
        }
        av_packet_unref(codec.packet);
    }
    avcodec_send_packet(codec.context, nullptr);
    drain();
}

} // namespace

// One full-size frame per colour, using that colour's palette index; a missing delay defaults to
// 10 centiseconds, e.g. three colours with {5} give 5, 10, 10.
QByteArray gifBytes(QSize size, const QList<QColor>& colors, const QList<int>& centiseconds)
{
    QList<TestKit::GifFixtureFrame> frames;
    for (qsizetype f = 0; f < colors.size(); ++f)
        frames.append({QRect(QPoint(0, 0), size), int(f), centiseconds.value(f, 10)});
    return TestKit::gif(size, frames, colors);
}

// Builds an MP4: the video stream, then one AAC stream per tone, the header, all video frames and
// their flush, then each tone in turn, then the trailer.
void writeVideo(const QString& path, const VideoRecipe& recipe)
{
    Output out;
    check(avformat_alloc_output_context2(&out.context, nullptr, "mp4", nullptr), "output");
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    AVStream* videoStream = avformat_new_stream(out.context, nullptr);
    Codec video;
    video.context = avcodec_alloc_context3(h264);
    video.context->width = recipe.stored.width();
    video.context->height = recipe.stored.height();
    video.context->pix_fmt = AV_PIX_FMT_YUV420P;
    // A 1/fps time base makes each frame's pts its index, and a GOP of fps frames puts a keyframe
    // every second.
    video.context->time_base = AVRational{1, recipe.framesPerSecond};
    video.context->framerate = AVRational{recipe.framesPerSecond, 1};
    video.context->gop_size = recipe.framesPerSecond;
    if (recipe.bt709) {
        video.context->color_primaries = AVCOL_PRI_BT709;
        video.context->color_trc = AVCOL_TRC_BT709;
        video.context->colorspace = AVCOL_SPC_BT709;
        video.context->color_range = AVCOL_RANGE_MPEG;
    }
    if (out.context->oformat->flags & AVFMT_GLOBALHEADER)
        video.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video.context->priv_data, "preset", "ultrafast", 0);
    check(avcodec_open2(video.context, h264, nullptr), "open h264");
    check(avcodec_parameters_from_context(videoStream->codecpar, video.context), "h264 parameters");
    videoStream->time_base = video.context->time_base;
    if (recipe.portrait) {
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        // (x, y) -> (-y + height, x): the stored frame turned a quarter clockwise.
        const int32_t one = recipe.portraitScale << 16;
        // The first six entries are 16.16 fixed point and the last is 2.30, so 1 << 30 is one;
        // portraitScale scales the quarter-turn matrix.
        const int32_t values[9] = {0, one, 0, -one, 0, 0, recipe.stored.height() << 16, 0, 1 << 30};
        std::copy(std::begin(values), std::end(values), matrix);
    }
    std::vector<std::unique_ptr<Codec>> audio;
    std::vector<AVStream*> audioStreams;
    for (const Tone& tone : recipe.audio) {
        AVStream* stream = nullptr;
        audio.push_back(openAudio(out.context, stream));
        // Tones marked enabled are flagged as default tracks; the others get no disposition.
        stream->disposition = tone.enabled ? AV_DISPOSITION_DEFAULT : 0;
        audioStreams.push_back(stream);
    }
    begin(out, path);

    SwsContext* scaler = sws_getContext(recipe.stored.width(), recipe.stored.height(), AV_PIX_FMT_RGB32,
                                        recipe.stored.width(), recipe.stored.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
    // Converts full-range RGB to limited-range BT.709 YUV to match the range set on the encoder; 1
    // << 16 is 1.0 for contrast and saturation.
    if (recipe.bt709)
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
    video.frame->format = AV_PIX_FMT_YUV420P;
    video.frame->width = recipe.stored.width();
    video.frame->height = recipe.stored.height();
    check(av_frame_get_buffer(video.frame, 0), "video frame");
    // E.g. 2 seconds at 30 frames per second gives 60 frames.
    const int count = int(std::lround(recipe.seconds * recipe.framesPerSecond));
    for (int i = 0; i < count; ++i) {
        // Without a draw function halves is used; RGB32 matches the scaler's input format.
        const QImage image = (recipe.draw ? recipe.draw : halves)(i, recipe.stored).convertToFormat(QImage::Format_RGB32);
        // The encoder may still hold the previous frame's buffer, so it is made writable before
        // being overwritten.
        check(av_frame_make_writable(video.frame), "writable");
        const uint8_t* source[4] = {image.constBits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, source, strides, 0, image.height(), video.frame->data, video.frame->linesize);
        video.frame->pts = i;
        video.send(out.context, videoStream, video.frame);
    }
    video.send(out.context, videoStream, nullptr);
    sws_freeContext(scaler);
    // Audio is written only after all video, each tone going to its own stream.
    for (size_t t = 0; t < audio.size(); ++t)
        writeTone(*audio[t], out.context, audioStreams[t], recipe.audio[qsizetype(t)]);
    check(av_write_trailer(out.context), "trailer");
}

// An MP4 with a single AAC track and no video.
void writeSound(const QString& path, const Tone& tone)
{
    Output out;
    check(avformat_alloc_output_context2(&out.context, nullptr, "mp4", nullptr), "output");
    AVStream* stream = nullptr;
    std::unique_ptr<Codec> codec = openAudio(out.context, stream);
    begin(out, path);
    writeTone(*codec, out.context, stream, tone);
    check(av_write_trailer(out.context), "trailer");
}

// Writes raw MP2 frames straight into the file with no container; each part gets a fresh encoder
// with its own sample rate and channel count, so the stream changes format at part boundaries.
void writeSwitchingSound(const QString& path, const QList<SoundPart>& parts)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("fixture: open output failed");
    const AVCodec* mp2 = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!mp2)
        throw std::runtime_error("fixture: no MPEG audio encoder");
    for (const SoundPart& part : parts) {
        Codec codec;
        codec.context = avcodec_alloc_context3(mp2);
        codec.context->sample_fmt = AV_SAMPLE_FMT_S16;
        codec.context->sample_rate = part.sampleRate;
        av_channel_layout_default(&codec.context->ch_layout, part.channels);
        codec.context->bit_rate = 128000;
        codec.context->time_base = AVRational{1, part.sampleRate};
        check(avcodec_open2(codec.context, mp2, nullptr), "open mp2");
        const auto drain = [&] {
            while (avcodec_receive_packet(codec.context, codec.packet) == 0) {
                file.write(reinterpret_cast<const char*>(codec.packet->data), codec.packet->size);
                av_packet_unref(codec.packet);
            }
        };
        const int64_t total = std::llround(part.tone.seconds * part.sampleRate);
        const int frameSize = codec.context->frame_size;
        for (int64_t done = 0; done < total; done += frameSize) {
            av_frame_unref(codec.frame);
            // The encoder takes whole frames only; the last one is padded with silence.
            codec.frame->nb_samples = frameSize;
            codec.frame->format = AV_SAMPLE_FMT_S16;
            codec.frame->sample_rate = part.sampleRate;
            av_channel_layout_copy(&codec.frame->ch_layout, &codec.context->ch_layout);
            check(av_frame_get_buffer(codec.frame, 0), "audio frame");
            auto* samples = reinterpret_cast<int16_t*>(codec.frame->data[0]);
            for (int i = 0; i < frameSize; ++i) {
                const double time = double(done + i) / part.sampleRate;
                // Samples past the part's total are the padding and stay zero, as do those before
                // silentFor.
                const double value = done + i < total && time >= part.tone.silentFor
                    ? part.tone.amplitude * std::sin(2 * std::numbers::pi * part.tone.hertz * time)
                    : 0;
                // Packed S16 interleaves channels, so sample i of channel c sits at i × channels +
                // c.
                for (int c = 0; c < part.channels; ++c)
                    samples[i * part.channels + c] = int16_t(std::lround(value * 32767));
            }
            codec.frame->pts = done;
            check(avcodec_send_frame(codec.context, codec.frame), "encode");
            drain();
        }
        check(avcodec_send_frame(codec.context, nullptr), "flush");
        drain();
    }
}

QList<Track> Probe::videoTracks() const
{
    QList<Track> found;
    for (const Track& track : tracks)
        if (track.isVideo)
            found.append(track);
    return found;
}

QList<Track> Probe::audioTracks() const
{
    QList<Track> found;
    for (const Track& track : tracks)
        if (track.isAudio)
            found.append(track);
    return found;
}

Probe probe(const QString& path)
{
    Probe result;
    Input input(path);
    // The container duration is in AV_TIME_BASE units; an unknown or non-positive one becomes 0.
    result.duration = input.context->duration > 0 ? double(input.context->duration) / AV_TIME_BASE : 0;
    // Per-stream earliest pts and latest pts plus duration, starting at the extremes so that
    // streams without timed packets are left out below.
    std::vector<int64_t> first(input.context->nb_streams, INT64_MAX), last(input.context->nb_streams, INT64_MIN);
    for (unsigned i = 0; i < input.context->nb_streams; ++i) {
        const AVStream* stream = input.context->streams[i];
        Track track;
        track.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
        track.isVideo = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        track.isAudio = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        track.enabled = stream->disposition & AV_DISPOSITION_DEFAULT;
        track.size = QSize(stream->codecpar->width, stream->codecpar->height);
        size_t size = 0;
        track.hasDisplayMatrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size) != nullptr;
        result.tracks.append(track);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input.context, packet) >= 0) {
        const int index = packet->stream_index;
        result.tracks[index].packets += 1;
        if (packet->pts != AV_NOPTS_VALUE) {
            first[size_t(index)] = std::min(first[size_t(index)], packet->pts);
            // Adding the packet duration counts the last packet's span too, e.g. video pts 0..59
            // of duration 1 at 1/30 gives 2 seconds.
            last[size_t(index)] = std::max(last[size_t(index)], packet->pts + packet->duration);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < input.context->nb_streams; ++i)
        if (last[i] > first[i])
            result.tracks[qsizetype(i)].duration =
                double(last[i] - first[i]) * av_q2d(input.context->streams[i]->time_base);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A byte search for the first "moov" and "mdat" anywhere in the file; true when the index
        // comes before the media data.
        const qsizetype moov = bytes.indexOf("moov"), mdat = bytes.indexOf("mdat");
        result.indexFirst = moov >= 0 && mdat >= 0 && moov < mdat;
    }
    return result;
}

// Frames of the first video track whose time lies in [from, to), with a 1e-6 allowance at the
// start, converted to RGB32; empty when there is no video track.
QList<QImage> videoFrames(const QString& path, double from, double to)
{
    Input input(path);
    const int index = input.first(AVMEDIA_TYPE_VIDEO);
    QList<QImage> frames;
    if (index < 0)
        return frames;
    SwsContext* scaler = nullptr;
    decodeTrack(input, index, [&](AVFrame* frame, double time) {
        if (time < from - 1e-6 || time >= to)
            return;
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                      frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // swscale may write a little past the end of a line: spare rows take what passes the last one.
        QImage image(frame->width, frame->height + 256 / (frame->width * 4) + 1, QImage::Format_RGB32);
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        frames.append(image.copy(0, 0, frame->width, frame->height));
    });
    sws_freeContext(scaler);
    return frames;
}

// The root mean square of channel-averaged samples of the first audio track whose time lies in
// [from, to); frames that are not planar float are skipped. It returns 0 with no audio track or no
// samples in the window, and a sine of amplitude 0.5 gives about 0.354.
double audioLevel(const QString& path, double from, double to)
{
    Input input(path);
    const int index = input.first(AVMEDIA_TYPE_AUDIO);
    if (index < 0)
        return 0;
    double sum = 0;
    int64_t count = 0;
    decodeTrack(input, index, [&](AVFrame* frame, double time) {
        if (frame->format != AV_SAMPLE_FMT_FLTP)
            return;
        const int channels = frame->ch_layout.nb_channels;
        for (int i = 0; i < frame->nb_samples; ++i) {
            const double at = time + double(i) / frame->sample_rate;
            if (at < from || at >= to)
                continue;
            double value = 0;
            for (int c = 0; c < channels; ++c)
                value += reinterpret_cast<const float*>(frame->extended_data[c])[i];
            value /= channels;
            sum += value * value;
            ++count;
        }
    });
    return count > 0 ? std::sqrt(sum / double(count)) : 0;
}

} // namespace MediaFixtures

/*
 * Decodes one audio stream of a file into stereo planar float samples at the mix rate, and encodes
 * such samples as an AAC stream of a media output. AudioSource reads packets, then decodes and
 * resamples them into a FIFO that read and skip take from, pulling only as much as each request
 * needs; its resampler is rebuilt whenever a frame's format changes. AacTrack queues written
 * samples in its own FIFO, averaged to mono when set so, then cuts them into frames of the
 * encoder's size and writes each packet to the output. finish flushes the last partial frame and
 * the encoder, so it comes after every write.
 */
#include "Rendering/Video/AudioTracks.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaOutput.h"

#include <QUrl>
#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace Rendering {

namespace {
// Stereo is what every AudioSource delivers and the AAC layout for two channels; mono is used only
// when the track is set to one channel.
AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
AVChannelLayout aacMonoLayout = AV_CHANNEL_LAYOUT_MONO;
} // namespace

AudioSource::AudioSource(const QString& path, int streamIndex) : m_input(path), m_stream(streamIndex)
{
    const auto unreadable = [&] { return RenderingError::cannotRead(QUrl::fromLocalFile(path)); };
    const AVStream* stream = m_input.stream(streamIndex);
    if (!stream || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        throw unreadable();
    m_input.keepOnly({streamIndex});
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    m_codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, MixFormat::channels, 4096);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    // Partial setup is undone here before throwing, because a constructor that throws never
    // reaches its destructor.
    if (!m_codec || !m_fifo || !m_packet || !m_frame
        || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0
        || avcodec_open2(m_codec, decoder, nullptr) < 0) {
        release();
        throw unreadable();
    }
}

AudioSource::~AudioSource()
{
    release();
}

// Each free call nulls its member, so release can run on a partly built object and again later
// without freeing anything twice.
void AudioSource::release()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    if (m_fifo)
        av_audio_fifo_free(std::exchange(m_fifo, nullptr));
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_inputLayout);
    avcodec_free_context(&m_codec);
}

void AudioSource::configure(const AVFrame* frame)
{
    // A layout with no order or no channel count becomes the default layout for that many channels
    // (at least 1). For example, two unspecified channels become default stereo, so the resampler
    // always gets a usable input layout.
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&layout, &frame->ch_layout);
    // Same format, rate and layout as the current resampler: it is kept, and only the local copy
    // is freed.
    if (m_resampler && m_inputFormat == frame->format && m_inputRate == frame->sample_rate
        && av_channel_layout_compare(&m_inputLayout, &layout) == 0) {
        av_channel_layout_uninit(&layout);
        return;
    }
    // A sound may change its layout, rate or sample format midway (a stereo MP3 that turns mono): what the old
    // resampler still holds is let out, and a new one is made for the new format.
    if (m_resampler) {
        drain();
        swr_free(&m_resampler);
    }
    av_channel_layout_uninit(&m_inputLayout);
    m_inputLayout = layout;
    m_inputFormat = frame->format;
    m_inputRate = frame->sample_rate;
    // Output is always two planar float channels at MixFormat::sampleRate, whatever the input was.
    const int made = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_FLTP, MixFormat::sampleRate,
                                         &m_inputLayout, AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    if (made < 0 || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        throw RenderingError::cannotRead(QUrl::fromLocalFile(m_input.path()));
    }
}

void AudioSource::convert(const AVFrame* frame)
{
    configure(frame);
    resample(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
}

void AudioSource::drain()
{
    if (m_resampler)
        resample(nullptr, 0);
}

void AudioSource::resample(const uint8_t** input, int count)
{
    // An upper bound on output for `count` new samples plus what the resampler still holds. For
    // example, 1152 samples at 44100 Hz going to 48000 Hz give room for about 1254, plus any
    // buffered delay.
    const int room = swr_get_out_samples(m_resampler, count);
    if (room <= 0)
        return;
    std::vector<float> left(static_cast<size_t>(room));
    std::vector<float> right(static_cast<size_t>(room));
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
    const int converted = swr_convert(m_resampler, planes, room, input, count);
    if (converted > 0)
        av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(planes), converted);
}

void AudioSource::fill(int wanted)
{
    // Runs until the FIFO holds `wanted` samples or the sound has ended; reaching the end is no
    // error, and read then returns fewer samples.
    while (!m_ended && av_audio_fifo_size(m_fifo) < wanted) {
        // Take every frame the decoder has ready first.
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            convert(m_frame);
            av_frame_unref(m_frame);
            continue;
        }
        // The decoder is fully flushed: the resampler's remainder is let out, and m_ended makes
        // every later fill return at once.
        if (received == AVERROR_EOF) {
            drain();
            m_ended = true;
            break;
        }
        if (received != AVERROR(EAGAIN))
            throw RenderingError::cannotEncode(mediaErrorText(received, "audio"));
        if (m_inputEnded) {
            // The decoder was drained and still asks for input: nothing more will come.
            m_ended = true;
            break;
        }
        // A failed read and end of file both mark the input ended and send the null packet that
        // starts draining the decoder.
        const int read = av_read_frame(m_input.context(), m_packet);
        if (read < 0) {
            m_inputEnded = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            // A damaged packet is dropped, as players do; the rest of the sound still plays.
            avcodec_send_packet(m_codec, m_packet);
        }
        av_packet_unref(m_packet);
    }
}

// Returns the samples per channel written to `left` and `right`, fewer than `count` only once the
// sound has ended.
int AudioSource::read(float* left, float* right, int count)
{
    if (count <= 0)
        return 0;
    fill(count);
    void* planes[2] = {left, right};
    return std::max(0, av_audio_fifo_read(m_fifo, planes, count));
}

// Drops samples in chunks of at most 8192, so the FIFO never holds the whole skip. For example,
// 20000 drops 8192, 8192, then 3616; it stops early at the end of the sound.
void AudioSource::skip(qint64 count)
{
    constexpr int chunk = 8192;
    while (count > 0) {
        const int step = int(std::min<qint64>(count, chunk));
        fill(step);
        const int available = std::min(step, av_audio_fifo_size(m_fifo));
        if (available <= 0)
            return;
        av_audio_fifo_drain(m_fifo, available);
        count -= available;
    }
}

// Any channel setting other than 1 gives stereo.
AacTrack::AacTrack(MediaOutput& output, const AacSettings& settings)
    : m_output(output), m_channels(settings.channels == 1 ? 1 : 2)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        throw RenderingError::cannotEncode(QStringLiteral("aac"));
    m_stream = output.addStream();
    m_codec = avcodec_alloc_context3(encoder);
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_channels, 4096);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_fifo || !m_frame || !m_packet) {
        release();
        throw RenderingError::cannotEncode(QStringLiteral("aac"));
    }
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = MixFormat::sampleRate;
    av_channel_layout_copy(&m_codec->ch_layout, m_channels == 1 ? &aacMonoLayout : &stereo);
    m_codec->bit_rate = settings.bitRate;
    m_codec->time_base = AVRational{1, MixFormat::sampleRate};
    // Containers that keep codec headers globally need the encoder to put its extradata there
    // rather than in packets.
    if (output.needsGlobalHeader())
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(m_codec, encoder, nullptr);
    if (error >= 0)
        error = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    if (error < 0) {
        const QString text = mediaErrorText(error, "aac");
        release();
        throw RenderingError::cannotEncode(text);
    }
    m_stream->time_base = m_codec->time_base;
}

AacTrack::~AacTrack()
{
    release();
}

void AacTrack::release()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    if (m_fifo)
        av_audio_fifo_free(std::exchange(m_fifo, nullptr));
    avcodec_free_context(&m_codec);
}

void AacTrack::write(const float* left, const float* right, int count)
{
    if (count <= 0)
        return;
    void* planes[2] = {const_cast<float*>(left), const_cast<float*>(right)};
    // Mono averages both channels into a reused buffer that only grows; for example, left 0.5 and
    // right -0.1 give 0.2.
    if (m_channels == 1) {
        m_mono.resize(std::max<std::size_t>(m_mono.size(), std::size_t(count)));
        for (int i = 0; i < count; ++i)
            m_mono[i] = (left[i] + right[i]) / 2;
        planes[0] = m_mono.data();
    }
    if (av_audio_fifo_write(m_fifo, planes, count) < count)
        throw RenderingError::cannotEncode(QStringLiteral("aac"));
    m_written += count;
    encodeFrames(false);
}

void AacTrack::encodeFrames(bool all)
{
    const int frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    // Only full frames are sent unless `all` is set, when the last partial one goes too. For
    // example, 2500 samples with 1024 per frame send two frames and keep 452 until finish.
    while (av_audio_fifo_size(m_fifo) >= frameSize || (all && av_audio_fifo_size(m_fifo) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo));
        av_frame_unref(m_frame);
        m_frame->nb_samples = count;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = MixFormat::sampleRate;
        av_channel_layout_copy(&m_frame->ch_layout, m_channels == 1 ? &aacMonoLayout : &stereo);
        if (av_frame_get_buffer(m_frame, 0) < 0)
            throw RenderingError::cannotEncode(QStringLiteral("aac"));
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), count);
        m_frame->pts = m_nextPts;
        m_nextPts += count;
        send(m_frame);
    }
}

void AacTrack::send(AVFrame* frame)
{
    int error = avcodec_send_frame(m_codec, frame);
    if (error < 0)
        throw RenderingError::cannotEncode(mediaErrorText(error, "aac"));
    for (;;) {
        error = avcodec_receive_packet(m_codec, m_packet);
        // EAGAIN means the encoder wants more input, and EOF means it is fully drained.
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return;
        if (error < 0)
            throw RenderingError::cannotEncode(mediaErrorText(error, "aac"));
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        m_output.write(m_packet);
    }
}

// Must be the last call: after the null frame the encoder takes no more input, and send collects
// every packet it still holds.
void AacTrack::finish()
{
    encodeFrames(true);
    send(nullptr);
}

} // namespace Rendering

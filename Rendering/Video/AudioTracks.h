#pragma once

#include "Rendering/Video/MediaInput.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

namespace Rendering {

class MediaOutput;

// Every sound is brought to one format before it is mixed or encoded: 48 kHz stereo, 32-bit float samples,
// one plane per channel.
struct MixFormat {
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
};

// One audio track of a file, decoded and resampled to the mix format on demand. It reads the file through its
// own demuxer, so it can be pulled at its own pace beside other tracks of the same file.
class AudioSource {
public:
    // Throws RenderingError::cannotRead with the file's URL when the file or the track cannot be decoded.
    AudioSource(const QString& path, int streamIndex);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Reads up to `count` samples per channel; fewer only at the end of the track.
    int read(float* left, float* right, int count);
    // Drops the next `count` samples (fewer at the end of the track).
    void skip(qint64 count);

private:
    // Decodes until `wanted` samples wait or the track has ended.
    void fill(int wanted);
    // Makes the resampler for the frame's format unless the one in use already fits it.
    void configure(const AVFrame* frame);
    void convert(const AVFrame* frame);
    void resample(const uint8_t** input, int count);
    // Lets out the samples the resampler still holds.
    void drain();
    void release();

    MediaInput m_input;
    int m_stream;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    // The format the resampler was made for.
    AVChannelLayout m_inputLayout{};
    int m_inputFormat = -1;
    int m_inputRate = 0;
    AVAudioFifo* m_fifo = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    bool m_inputEnded = false;
    bool m_ended = false;
};

struct AacSettings {
    int bitRate = 192000;
    // 1 (the two mix channels averaged) or 2.
    int channels = 2;
};

// An AAC track of an output file, fed with samples in the mix format. Made before the output begins.
class AacTrack {
public:
    explicit AacTrack(MediaOutput& output, const AacSettings& settings = {});
    ~AacTrack();
    AacTrack(const AacTrack&) = delete;
    AacTrack& operator=(const AacTrack&) = delete;

    AVStream* stream() const { return m_stream; }
    void write(const float* left, const float* right, int count);
    // Encodes what is left, the last frame short, and drains the encoder.
    void finish();
    // Seconds of sound written so far.
    double time() const { return double(m_written) / MixFormat::sampleRate; }

private:
    void encodeFrames(bool all);
    void send(AVFrame* frame);
    void release();

    MediaOutput& m_output;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    qint64 m_written = 0;
    int64_t m_nextPts = 0;
    int m_channels = 2;
    std::vector<float> m_mono;
};

} // namespace Rendering

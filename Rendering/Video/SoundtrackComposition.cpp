/*
 * Makes a copy of a video with a sound added. The video's first picture track is copied packet by
 * packet without re-encoding. The video's own first audio track and the added sound are decoded,
 * mixed and encoded into one new AAC track. SoundMix pulls both AudioSources in chunks of up to
 * 1024 samples at 48 kHz. The packet loop asks it for sound up to each picture's decode time, so
 * the muxer gets both streams in time order.
 */
#include "Rendering/Video/SoundtrackComposition.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/AudioTracks.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

namespace {

// Samples per channel mixed in each step, and the size of every buffer.
constexpr int chunk = 1024;
// Media times of the start are whole 1/600 s.
constexpr double startTimeScale = 600;

// Mixes the video's own sound and the added sound, chunk by chunk, into the output's AAC track.
class SoundMix {
public:
    SoundMix(std::unique_ptr<AudioSource> own, std::unique_ptr<AudioSource> added, qint64 addedLength, float volume,
             qint64 length, AacTrack* track)
        : m_own(std::move(own)), m_added(std::move(added)), m_addedLeft(addedLength), m_volume(volume),
          m_left(length), m_track(track)
    {
        for (auto* buffer : {&m_ownL, &m_ownR, &m_addL, &m_addR, &m_mixL, &m_mixR})
            buffer->resize(chunk);
    }

    // Without a track (neither file has sound) the mix counts as ended from the start, so step
    // never writes to a null track.
    bool ended() const { return !m_track || m_ended; }

    // Writes the next chunk; false once both sounds have ended or the video's length is reached.
    bool step()
    {
        if (ended())
            return false;
        const int wanted = int(std::min<qint64>(chunk, m_left));
        const int own = m_own ? m_own->read(m_ownL.data(), m_ownR.data(), wanted) : 0;
        // The added sound is limited by the samples it still may give, so it stops at its planned
        // length even when its file goes on.
        const int added = m_added && m_addedLeft > 0
                              ? m_added->read(m_addL.data(), m_addR.data(), int(std::min<qint64>(wanted, m_addedLeft)))
                              : 0;
        // The longer read sets the chunk's length; a sound that ran short counts as silence for
        // the rest of it.
        const int count = std::max(own, added);
        if (count <= 0) {
            m_ended = true;
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const float ownL = i < own ? m_ownL[i] : 0.f, ownR = i < own ? m_ownR[i] : 0.f;
            const float addL = i < added ? m_addL[i] : 0.f, addR = i < added ? m_addR[i] : 0.f;
            // Example: own 0.8 plus added 0.6 at volume 0.5 gives 1.1, which is clamped to 1.
            m_mixL[i] = std::clamp(ownL + m_volume * addL, -1.f, 1.f);
            m_mixR[i] = std::clamp(ownR + m_volume * addR, -1.f, 1.f);
        }
        m_track->write(m_mixL.data(), m_mixR.data(), count);
        m_addedLeft -= added;
        m_left -= count;
        // Reaching the video's length ends the mix even when either sound goes on.
        if (m_left <= 0)
            m_ended = true;
        return true;
    }

private:
    std::unique_ptr<AudioSource> m_own;
    std::unique_ptr<AudioSource> m_added;
    qint64 m_addedLeft;
    float m_volume;
    qint64 m_left;
    AacTrack* m_track;
    bool m_ended = false;
    std::vector<float> m_ownL, m_ownR, m_addL, m_addR, m_mixL, m_mixR;
};

void copyDisplayMatrix(const AVStream* from, AVStream* to)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Nothing is copied when the source has no matrix, and the copy is skipped when new side data
    // cannot be made.
    if (!matrix || size == 0)
        return;
    if (uint8_t* copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size))
        std::memcpy(copy, matrix, size);
}

} // namespace

void addSoundtrack(const QString& video, const QString& sound, double start, double volume, const QString& output,
                   const Support::CancelToken& token)
{
    MediaInput picture(video);
    const int videoIndex = picture.firstVideoStream();
    if (videoIndex < 0)
        throw RenderingError::noVideoTrack();
    const MediaInput soundFile(sound);
    const QList<int> soundTracks = soundFile.audioStreams();
    if (soundTracks.isEmpty())
        throw RenderingError::cannotEncode(QStringLiteral("the sound has no audio"));

    const double videoDuration = picture.duration();
    // A start before the sound or not a number plays it from its beginning; the gain stays within what a mix
    // allows.
    const double startTime = std::isfinite(start) ? std::llround(std::max(0.0, start) * startTimeScale) / startTimeScale
                                                  : 0;
    // Example for the start: 1.2345 s becomes round(740.7)/600 = 741/600 = 1.235 s.
    const float gain = std::isfinite(volume) ? float(std::clamp(volume, 0.0, 1.0)) : 1.f;

    std::unique_ptr<AudioSource> added;
    qint64 addedLength = 0;
    // A start at or past the sound's end leaves no added sound. Otherwise the sound is skipped to
    // the start and held to the shorter of what remains and the video's length.
    if (const double remaining = soundFile.duration() - startTime; remaining > 0) {
        added = std::make_unique<AudioSource>(sound, soundTracks.first());
        added->skip(std::llround(startTime * MixFormat::sampleRate));
        // Example: a 30 s sound started at 10 s under a 15 s video gives min(20, 15) × 48000 =
        // 720,000 samples.
        addedLength = std::llround(std::min(remaining, videoDuration) * MixFormat::sampleRate);
    }
    std::unique_ptr<AudioSource> own;
    if (const QList<int> ownTracks = picture.audioStreams(); !ownTracks.isEmpty())
        own = std::make_unique<AudioSource>(video, ownTracks.first());

    MediaOutput out(output, QStringLiteral("sound export"));
    AVStream* source = picture.stream(videoIndex);
    AVStream* copied = out.addStream();
    if (avcodec_parameters_copy(copied->codecpar, source->codecpar) < 0)
        throw RenderingError::cannotEncode(QStringLiteral("composition video"));
    // A zero tag lets the mp4 muxer choose its own tag for the codec.
    copied->codecpar->codec_tag = 0;
    copied->time_base = source->time_base;
    copied->avg_frame_rate = source->avg_frame_rate;
    copyDisplayMatrix(source, copied);
    std::unique_ptr<AacTrack> track;
    // With sound on neither side, the output holds only the copied video stream.
    if (own || added)
        track = std::make_unique<AacTrack>(out);
    SoundMix mix(std::move(own), std::move(added), addedLength, gain,
                 std::llround(videoDuration * MixFormat::sampleRate), track.get());
    // The AAC stream was added above, because the header is written here with every stream the
    // file will have.
    out.begin();

    // The demuxer then discards packets of the other tracks; the index check in the loop drops any
    // that still come through.
    picture.keepOnly({videoIndex});
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw RenderingError::cannotEncode(QStringLiteral("sound export"));
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> owned(packet, [](AVPacket* p) { av_packet_free(&p); });
    while (av_read_frame(picture.context(), packet) >= 0) {
        token.throwIfCancelled();
        if (packet->stream_index != videoIndex) {
            av_packet_unref(packet);
            continue;
        }
        // The sound is written up to the time of each picture, so the file stays interleaved.
        const double time = packet->dts != AV_NOPTS_VALUE ? packet->dts * av_q2d(source->time_base) : 0;
        // Sound is written until it passes the picture's time, so the audio runs at most about one
        // chunk ahead.
        while (!mix.ended() && track->time() <= time)
            mix.step();
        av_packet_rescale_ts(packet, source->time_base, copied->time_base);
        packet->stream_index = copied->index;
        // The packet's position in the source file means nothing in the output.
        packet->pos = -1;
        out.write(packet);
    }
    // After the last picture, the rest of the sound up to the video's length is written, with
    // cancellation checked between chunks.
    while (mix.step())
        token.throwIfCancelled();
    // finish encodes and drains the last samples before the trailer is written.
    if (track)
        track->finish();
    out.finish();
}

} // namespace Rendering

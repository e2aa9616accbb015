// Sounds and videos from outside, through FFmpeg on a local file: opening and probing (a video's size, a sound's
// length), the first picture of a video, and the first second of every sound track decoded and resampled to the
// mix format.
#include "FuzzTarget.h"

#include "DataLayer/Creation/MediaProbe.h"
#include "Rendering/RenderingError.h"
#include "Rendering/Video/AudioTracks.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/SoundInspector.h"
#include "Rendering/Video/VideoPreview.h"

#include <array>

DADUZED_FUZZ_TARGET(media)
{
    const QString file = Fuzz::scratchFile(data, size, QStringLiteral("media"));
    (void)DataLayer::MediaProbe::measureVideo(file);
    (void)Rendering::AVSoundInspector::inspect(file);

    QList<int> sounds;
    try {
        Rendering::MediaInput input(file);
        (void)input.duration();
        (void)input.firstVideoStream();
        sounds = input.audioStreams();
        for (const int stream : sounds)
            (void)input.isEnabled(stream);
    } catch (const Rendering::RenderingError&) {
        return 0;
    }
    for (const int stream : sounds.mid(0, 2)) {
        try {
            Rendering::AudioSource source(file, stream);
            std::array<float, 4800> left{};
            std::array<float, 4800> right{};
            for (int read = 0; read < Rendering::MixFormat::sampleRate;) {
                const int got = source.read(left.data(), right.data(), int(left.size()));
                if (got <= 0)
                    break;
                read += got;
            }
            source.skip(4800);
        } catch (const Rendering::RenderingError&) {
        }
    }
    try {
        (void)Rendering::firstVideoFrame(file);
    } catch (const Rendering::RenderingError&) {
    }
    return 0;
}

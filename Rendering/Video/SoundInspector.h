#pragma once

#include "Domain/Memes/SoundInspecting.h"

#include <QString>
#include <optional>

namespace Rendering {

// Measures sound files from their container's header, without decoding the sound.
class AVSoundInspector final : public Domain::SoundInspecting {
public:
    // The whole file's length in seconds (0 included) when it holds an audio track; none for a file that cannot
    // be opened as media, one without sound, and one whose length is unknown. Runs on the thread pool.
    Support::Task<std::optional<double>> duration(QUrl file) override;

    // The same, on the calling thread.
    static std::optional<double> inspect(const QString& path);
};

} // namespace Rendering

#pragma once

#include "Support/Async/Task.h"

#include <QUrl>
#include <optional>

namespace Domain {

// Measures sound files. Implemented by the renderer.
class SoundInspecting {
public:
    virtual ~SoundInspecting() = default;

    // The length in seconds of a local sound file, or none when it cannot be read as a sound. Never fails.
    virtual Support::Task<std::optional<double>> duration(QUrl file) = 0;
};

} // namespace Domain

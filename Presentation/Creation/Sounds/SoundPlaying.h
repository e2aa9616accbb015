#pragma once

#include "Presentation/Creation/Sounds/SoundCue.h"

namespace Presentation {

// Plays a sound effect. View models call it on the main thread at the moment of the action and never wait.
class SoundPlaying {
public:
    virtual ~SoundPlaying() = default;
    virtual void play(SoundCue cue) = 0;
};

// The silent player.
class NoSounds final : public SoundPlaying {
public:
    void play(SoundCue) override {}
};

} // namespace Presentation

#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Presentation {

// A short sound effect. Its raw value names the sound resource to play.
enum class SoundCue {
    laugh,
    nope,
    favourite,
    posted,
    saved,
    copied,
    sticker,
    coins,
    sent,
    follow,
    trash,
    drumroll,
    crown,
    reactLaugh,
    reactHeart,
    reactFire,
    reactWow,
    reactSad,
    reactLike,
    jailed,
    freed,
    tomato,
    tomatoOff,
    clown,
    clownOff,
    ghost,
    ghostOff,
    glitter,
};

namespace SoundCues {

// Every cue, in declaration order.
const QList<SoundCue>& all();
QString rawValue(SoundCue cue);
// Exactly the raw values (same case, same hyphens); anything else is absent.
std::optional<SoundCue> fromRawValue(QStringView rawValue);
// The cue for a chat reaction's text; `favourite` for any reaction without its own sound.
SoundCue reaction(QStringView text);

} // namespace SoundCues

} // namespace Presentation

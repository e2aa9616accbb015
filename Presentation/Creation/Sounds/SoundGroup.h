#pragma once

#include "Presentation/Creation/Sounds/SoundCue.h"

#include <QList>
#include <QString>
#include <optional>

namespace Presentation {

// A kind of sound effect a settings screen lists and lets the user switch off.
enum class SoundGroup {
    votes,
    favourite,
    posted,
    saved,
    copied,
    sticker,
    coins,
    sent,
    follow,
    deleted,
    leaderboard,
    reactions,
    pranks,
};

namespace SoundGroups {

// Every group, in declaration order.
const QList<SoundGroup>& all();
// The group's identity and raw value: its own name, e.g. "leaderboard".
QString id(SoundGroup group);
std::optional<SoundGroup> fromRawValue(QStringView rawValue);
QString emoji(SoundGroup group);
// Localised.
QString title(SoundGroup group);
// The group's cues in order; every cue belongs to exactly one group.
QList<SoundCue> cues(SoundGroup group);
// The sound a settings screen plays to let the user hear the group: its first cue.
SoundCue sample(SoundGroup group);
// The first group, in declaration order, whose cues contain `cue`.
std::optional<SoundGroup> of(SoundCue cue);

// The settings key under which the containing app keeps the switched-off groups.
inline constexpr const char* offKey = "soundEffects.off";

} // namespace SoundGroups

} // namespace Presentation

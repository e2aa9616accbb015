/*
 * Maps each sound cue to the raw string that names its sound resource through one table, and picks
 * the cue for a chat reaction's text. `all`, `rawValue` and `fromRawValue` each scan that table
 * linearly, so its entry order is the order `all` returns.
 */
#include "Presentation/Creation/Sounds/SoundCue.h"

#include <array>
#include <utility>

namespace Presentation::SoundCues {

namespace {
// Raw values need not match enumerator names: `tomato` is "prank-tomato" and `reactLaugh` is
// "react-laugh".
constexpr std::array<std::pair<SoundCue, const char*>, 28> rawValues{{
    {SoundCue::laugh, "laugh"},
    {SoundCue::nope, "nope"},
    {SoundCue::favourite, "favourite"},
    {SoundCue::posted, "posted"},
    {SoundCue::saved, "saved"},
    {SoundCue::copied, "copied"},
    {SoundCue::sticker, "sticker"},
    {SoundCue::coins, "coins"},
    {SoundCue::sent, "sent"},
    {SoundCue::follow, "follow"},
    {SoundCue::trash, "trash"},
    {SoundCue::drumroll, "drumroll"},
    {SoundCue::crown, "crown"},
    {SoundCue::reactLaugh, "react-laugh"},
    {SoundCue::reactHeart, "react-heart"},
    {SoundCue::reactFire, "react-fire"},
    {SoundCue::reactWow, "react-wow"},
    {SoundCue::reactSad, "react-sad"},
    {SoundCue::reactLike, "react-like"},
    {SoundCue::jailed, "jailed"},
    {SoundCue::freed, "freed"},
    {SoundCue::tomato, "prank-tomato"},
    {SoundCue::tomatoOff, "prank-tomato-off"},
    {SoundCue::clown, "prank-clown"},
    {SoundCue::clownOff, "prank-clown-off"},
    {SoundCue::ghost, "prank-ghost"},
    {SoundCue::ghostOff, "prank-ghost-off"},
    {SoundCue::glitter, "prank-glitter"},
}};
} // namespace

const QList<SoundCue>& all()
{
    // Built once, on the first call, in the table's order.
    static const QList<SoundCue> cues = [] {
        QList<SoundCue> list;
        for (const auto& [cue, raw] : rawValues)
            list.append(cue);
        return list;
    }();
    return cues;
}

QString rawValue(SoundCue cue)
{
    for (const auto& [candidate, raw] : rawValues) {
        if (candidate == cue)
            return QString::fromLatin1(raw);
    }
    // Reached only for a cue that has no entry in the table.
    return {};
}

std::optional<SoundCue> fromRawValue(QStringView rawValue)
{
    for (const auto& [cue, raw] : rawValues) {
        // Compared exactly and case-sensitively against the Latin-1 text, so "Laugh" or
        // "prank_tomato" gives nothing.
        if (rawValue == QLatin1StringView(raw))
            return cue;
    }
    return std::nullopt;
}

SoundCue reaction(QStringView text)
{
    // Matched exactly, so a heart without the variation selector falls through to `favourite`.
    static const std::array<std::pair<QString, SoundCue>, 6> reactions{{
        {QStringLiteral("😂"), SoundCue::reactLaugh},
        {QStringLiteral("\u2764\uFE0F"), SoundCue::reactHeart}, // the heart with the emoji variation selector
        {QStringLiteral("🔥"), SoundCue::reactFire},
        {QStringLiteral("😮"), SoundCue::reactWow},
        {QStringLiteral("😢"), SoundCue::reactSad},
        {QStringLiteral("👍"), SoundCue::reactLike},
    }};
    for (const auto& [reactionText, cue] : reactions) {
        if (text == reactionText)
            return cue;
    }
    return SoundCue::favourite;
}

} // namespace Presentation::SoundCues

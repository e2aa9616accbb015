/*
 * Checks the sound cue and sound group tables. Each of the 28 cues survives a round trip through
 * its raw string. Reaction texts map to their own cues, and anything else falls back to favourite.
 * Every cue sits in exactly one group, whose id, emoji, title and sample cue match fixed values.
 * The group test also pins the settings key for switching sounds off and calls play on a NoSounds
 * player.
 */
#include "Presentation/Creation/Sounds/SoundGroup.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Presentation;

TEST(SoundCue, RawValuesRoundTripExactly)
{
    // The count pins the size of the catalogue, so adding or removing a cue must update it. The
    // loop then shows that rawValue and fromRawValue undo each other for each cue.
    EXPECT_EQ(SoundCues::all().size(), 28);
    for (SoundCue cue : SoundCues::all())
        EXPECT_EQ(SoundCues::fromRawValue(SoundCues::rawValue(cue)), cue) << SoundCues::rawValue(cue).toStdString();

    EXPECT_EQ(SoundCues::fromRawValue(u"prank-tomato-off"), SoundCue::tomatoOff);
    EXPECT_EQ(SoundCues::rawValue(SoundCue::reactHeart), QStringLiteral("react-heart"));
    // Raw values match only exactly. Wrong case, the enumerator's own name, an empty string and a
    // trailing space all give no cue.
    for (QStringView other : {u"PRANK-TOMATO-OFF", u"tomatoOff", u"reactHeart", u"", u"laugh "})
        EXPECT_FALSE(SoundCues::fromRawValue(other).has_value()) << other.toString().toStdString();
}

TEST(SoundCue, ReactionsPickTheirCueAndAnythingElseIsFavourite)
{
    // Only the heart followed by its variation selector is the heart reaction. The bare heart, an
    // unlisted emoji and an empty string all fall to favourite.
    const std::pair<QString, SoundCue> cases[] = {
        {QStringLiteral("\U0001F602"), SoundCue::reactLaugh},
        {QStringLiteral("\u2764\uFE0F"), SoundCue::reactHeart},
        {QStringLiteral("\U0001F525"), SoundCue::reactFire},
        {QStringLiteral("\U0001F62E"), SoundCue::reactWow},
        {QStringLiteral("\U0001F622"), SoundCue::reactSad},
        {QStringLiteral("\U0001F44D"), SoundCue::reactLike},
        {QStringLiteral("\u2764"), SoundCue::favourite}, // the bare heart without the variation selector
        {QStringLiteral("\U0001F389"), SoundCue::favourite},
        {QString(), SoundCue::favourite},
    };
    for (const auto& [text, cue] : cases)
        EXPECT_EQ(SoundCues::reaction(text), cue) << text.toStdString();
}

TEST(SoundGroup, EveryCueBelongsToExactlyOneGroup)
{
    QList<SoundCue> seen;
    for (SoundGroup group : SoundGroups::all()) {
        for (SoundCue cue : SoundGroups::cues(group)) {
            // A cue already seen means two groups claim it, and the message names its raw value.
            EXPECT_FALSE(seen.contains(cue)) << SoundCues::rawValue(cue).toStdString();
            seen.append(cue);
            EXPECT_EQ(SoundGroups::of(cue), group);
        }
    }
    // Comparing whole lists, not sets, means that joining the groups' cues in group order must
    // reproduce SoundCues::all() exactly.
    EXPECT_EQ(seen, SoundCues::all()) << "groups list the cues in the cues' own order";
}

TEST(SoundGroup, GroupsCarryTheirNamesTitlesAndSamples)
{
    struct Case {
        SoundGroup group;
        const char* id;
        QString emoji;
        const char* title;
        SoundCue sample;
    };
    const Case cases[] = {
        {SoundGroup::votes, "votes", QStringLiteral("\U0001F602"), "Laughs and nopes", SoundCue::laugh},
        {SoundGroup::favourite, "favourite", QStringLiteral("\u2764\uFE0F"), "Favourites", SoundCue::favourite},
        {SoundGroup::deleted, "deleted", QStringLiteral("\U0001F5D1\uFE0F"), "Deleting a meme", SoundCue::trash},
        {SoundGroup::leaderboard, "leaderboard", QStringLiteral("\U0001F3C6"), "The leaderboard's podium",
         SoundCue::drumroll},
        {SoundGroup::pranks, "pranks", QStringLiteral("\U0001F921"), "Pranks", SoundCue::jailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundGroups::id(c.group), QString::fromLatin1(c.id));
        EXPECT_EQ(SoundGroups::fromRawValue(QString::fromLatin1(c.id)), c.group);
        EXPECT_EQ(SoundGroups::emoji(c.group), c.emoji);
        EXPECT_EQ(SoundGroups::title(c.group), QString::fromUtf8(c.title));
        EXPECT_EQ(SoundGroups::sample(c.group), c.sample);
    }
    // of() is also checked for groups outside the table: crown belongs to leaderboard, and
    // reactWow to reactions.
    EXPECT_EQ(SoundGroups::of(SoundCue::crown), SoundGroup::leaderboard);
    EXPECT_EQ(SoundGroups::of(SoundCue::reactWow), SoundGroup::reactions);
    // There are 13 groups, though the table checks only five of them.
    EXPECT_EQ(SoundGroups::all().size(), 13);
    EXPECT_STREQ(SoundGroups::offKey, "soundEffects.off");

    // Nothing is asserted on NoSounds; the call only has to run.
    NoSounds silent;
    silent.play(SoundCue::laugh);
}

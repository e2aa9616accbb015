/*
 * Describes each sound group in one static table and answers every lookup by scanning it. A
 * group's entry holds its settings identity, emoji, translatable title and the cues it covers.
 * Titles are stored as untranslated keys marked for extraction and are translated each time
 * `title` is called. `of` maps a cue back to the first row that lists it.
 */
#include "Presentation/Creation/Sounds/SoundGroup.h"

#include "Support/Localization.h"

#include <QCoreApplication>
#include <vector>

namespace Presentation::SoundGroups {

namespace {
// One table entry; `id` is both the group's identity and its raw value.
struct Row {
    SoundGroup group;
    const char* id;
    QString emoji;
    const char* titleKey;
    QList<SoundCue> cues;
};

const std::vector<Row>& rows()
{
    // Built on the first call; entry order is what `all` returns and what `of` searches first.
    static const std::vector<Row> table{
        {SoundGroup::votes, "votes", QStringLiteral("\U0001F602"), QT_TRANSLATE_NOOP("Daduzed", "Laughs and nopes"),
         {SoundCue::laugh, SoundCue::nope}},
        {SoundGroup::favourite, "favourite", QStringLiteral("\u2764\uFE0F"), QT_TRANSLATE_NOOP("Daduzed", "Favourites"),
         {SoundCue::favourite}},
        {SoundGroup::posted, "posted", QStringLiteral("\U0001F680"), QT_TRANSLATE_NOOP("Daduzed", "Posting a meme"),
         {SoundCue::posted}},
        {SoundGroup::saved, "saved", QStringLiteral("\U0001F4BE"), QT_TRANSLATE_NOOP("Daduzed", "Saving to Photos"),
         {SoundCue::saved}},
        {SoundGroup::copied, "copied", QStringLiteral("\U0001F4CB"), QT_TRANSLATE_NOOP("Daduzed", "Copying"),
         {SoundCue::copied}},
        {SoundGroup::sticker, "sticker", QStringLiteral("\u2728"), QT_TRANSLATE_NOOP("Daduzed", "Placing a sticker"),
         {SoundCue::sticker}},
        {SoundGroup::coins, "coins", QStringLiteral("\U0001FA99"), QT_TRANSLATE_NOOP("Daduzed", "Coins and rewards"),
         {SoundCue::coins}},
        {SoundGroup::sent, "sent", QStringLiteral("\U0001F4AC"), QT_TRANSLATE_NOOP("Daduzed", "Sending a message or comment"),
         {SoundCue::sent}},
        {SoundGroup::follow, "follow", QStringLiteral("\U0001F91D"), QT_TRANSLATE_NOOP("Daduzed", "Following someone"),
         {SoundCue::follow}},
        {SoundGroup::deleted, "deleted", QStringLiteral("\U0001F5D1\uFE0F"), QT_TRANSLATE_NOOP("Daduzed", "Deleting a meme"),
         {SoundCue::trash}},
        {SoundGroup::leaderboard, "leaderboard", QStringLiteral("\U0001F3C6"), QT_TRANSLATE_NOOP("Daduzed", "The leaderboard's podium"),
         {SoundCue::drumroll, SoundCue::crown}},
        {SoundGroup::reactions, "reactions", QStringLiteral("\U0001F525"), QT_TRANSLATE_NOOP("Daduzed", "Chat reactions"),
         {SoundCue::reactLaugh, SoundCue::reactHeart, SoundCue::reactFire, SoundCue::reactWow, SoundCue::reactSad,
          SoundCue::reactLike}},
        {SoundGroup::pranks, "pranks", QStringLiteral("\U0001F921"), QT_TRANSLATE_NOOP("Daduzed", "Pranks"),
         {SoundCue::jailed, SoundCue::freed, SoundCue::tomato, SoundCue::tomatoOff, SoundCue::clown, SoundCue::clownOff,
          SoundCue::ghost, SoundCue::ghostOff, SoundCue::glitter}},
    };
    return table;
}

// Every group has an entry, so the fallback to the first row is reached only for a value outside
// the enumeration.
const Row& row(SoundGroup group)
{
    for (const Row& candidate : rows()) {
        if (candidate.group == group)
            return candidate;
    }
    return rows().front();
}
} // namespace

const QList<SoundGroup>& all()
{
    // Cached once from the table's order, which matches the enum's declaration order.
    static const QList<SoundGroup> groups = [] {
        QList<SoundGroup> list;
        for (const Row& candidate : rows())
            list.append(candidate.group);
        return list;
    }();
    return groups;
}

QString id(SoundGroup group)
{
    // The same string `fromRawValue` accepts; for example, `deleted` gives "deleted" even though
    // its cue is `trash`.
    return QString::fromLatin1(row(group).id);
}

std::optional<SoundGroup> fromRawValue(QStringView rawValue)
{
    for (const Row& candidate : rows()) {
        // Exact, case-sensitive match on the id; unknown text gives no group.
        if (rawValue == QLatin1StringView(candidate.id))
            return candidate.group;
    }
    return std::nullopt;
}

QString emoji(SoundGroup group)
{
    return row(group).emoji;
}

QString title(SoundGroup group)
{
    // The key is translated at each call, not when the table was built.
    return Support::Localization::text(row(group).titleKey);
}

QList<SoundCue> cues(SoundGroup group)
{
    return row(group).cues;
}

SoundCue sample(SoundGroup group)
{
    // Every row lists at least one cue, so there is always a first one: `leaderboard` gives
    // `drumroll` and `votes` gives `laugh`.
    return row(group).cues.first();
}

std::optional<SoundGroup> of(SoundCue cue)
{
    for (const Row& candidate : rows()) {
        // Each of the 28 cues appears in exactly one row, so the answer is unique, and `nullopt`
        // arises only for a value outside the enumeration.
        if (candidate.cues.contains(cue))
            return candidate.group;
    }
    return std::nullopt;
}

} // namespace Presentation::SoundGroups

/*
 * Holds the built-in sound library in one list that is built on the first call and kept. Titles
 * are translated at that moment. named looks a sound up by exact id with a linear scan.
 */
#include "Domain/Memes/MemeSound.h"

#include "Support/Localization.h"

namespace Domain {

const QList<MemeSound>& MemeSound::library()
{
    using Support::Localization::text;
    // A function-local static, so the list is built once, even across threads, and the returned
    // reference stays valid for the rest of the program.
    static const QList<MemeSound> sounds{
        {"boom", QStringLiteral("\U0001F4A5"), text("Vine boom")},
        {"violin", QStringLiteral("\U0001F3BB"), text("Sad violin")},
        {"laugh", QStringLiteral("\U0001F602"), text("Laugh track")},
        {"scratch", QStringLiteral("\U0001F4BF"), text("Record scratch")},
        {"crickets", QStringLiteral("\U0001F997"), text("Crickets")},
        {"airhorn", QStringLiteral("\U0001F4EF"), text("Air horn")},
        {"dramatic", QStringLiteral("\U0001F631"), text("Dun dun dun")},
        {"bruh", QStringLiteral("\U0001F610"), text("Bruh")},
        {"wow", QStringLiteral("\U0001F929"), text("Wow")},
        {"trombone", QStringLiteral("\U0001F3BA"), text("Fail trombone")},
        {"applause", QStringLiteral("\U0001F44F"), text("Applause")},
        {"suspense", QStringLiteral("\u23F3"), text("Suspense")},
        {"ohno", QStringLiteral("\U0001F62C"), text("Oh no")},
        {"fart", QStringLiteral("\U0001F4A8"), text("Fart")},
        {"ding", QStringLiteral("\U0001F6CE\uFE0F"), text("Ding")},
    };
    return sounds;
}

std::optional<MemeSound> MemeSound::named(QStringView id)
{
    // Returns a copy of the first sound whose id matches.
    for (const MemeSound& sound : library()) {
        if (sound.id == id)
            return sound;
    }
    return std::nullopt;
}

} // namespace Domain

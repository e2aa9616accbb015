/*
 * Gives each people-list source its localized screen title, says which kinds take a search text,
 * and hashes a source by its kind and the account's id.
 */
#include "Presentation/Accounts/PeopleSource.h"

#include "Support/Localization.h"

#include <QHash>

namespace Presentation {

using Support::Localization::text;

QString PeopleSource::title() const
{
    switch (kind) {
    case Kind::followers:
        return text("Followers");
    case Kind::following:
        return text("Following");
    case Kind::suggestions:
        return text("People to follow");
    case Kind::search:
        return text("Find people");
    case Kind::contacts:
        return text("Friends from contacts");
    case Kind::blocked:
        return text("Blocked");
    }
    // Reached only by a value outside the listed cases, which gets an empty title.
    return {};
}

bool PeopleSource::isSearchable() const
{
    // Suggestions, contacts and blocked lists take no search text.
    return kind == Kind::followers || kind == Kind::following || kind == Kind::search;
}

size_t qHash(const PeopleSource& source, size_t seed)
{
    // The account's id and the case tell sources apart; equal sources have equal ids.
    return qHashMulti(seed, static_cast<int>(source.kind), source.account ? source.account->id : QString());
}

} // namespace Presentation

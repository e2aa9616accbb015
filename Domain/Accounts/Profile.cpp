/*
 * Maps the profile list and meme sort enums to and from their wire strings. Parsing tries each
 * value in the all-values list against rawValue, so a new enumerator needs both a switch case and
 * a list entry before it round-trips.
 */
#include "Domain/Accounts/Profile.h"

namespace Domain {

QString rawValue(ProfileList list)
{
    switch (list) {
    case ProfileList::memes:
        return QStringLiteral("memes");
    case ProfileList::popular:
        return QStringLiteral("popular");
    case ProfileList::featured:
        return QStringLiteral("featured");
    case ProfileList::favourites:
        return QStringLiteral("favourites");
    case ProfileList::voted:
        return QStringLiteral("voted");
    case ProfileList::hidden:
        return QStringLiteral("hidden");
    }
    // A value outside the enumerators gives an empty string.
    return QString();
}

std::optional<ProfileList> profileList(QStringView rawValue)
{
    for (ProfileList list : allProfileLists()) {
        // The match is exact and case-sensitive, so "Memes" gives nullopt.
        if (rawValue == Domain::rawValue(list))
            return list;
    }
    return std::nullopt;
}

const QList<ProfileList>& allProfileLists()
{
    static const QList<ProfileList> lists{ProfileList::memes,      ProfileList::popular, ProfileList::featured,
                                          ProfileList::favourites, ProfileList::voted,   ProfileList::hidden};
    return lists;
}

bool isOwnOnly(ProfileList list)
{
    return list == ProfileList::favourites || list == ProfileList::voted || list == ProfileList::hidden;
}

QString rawValue(ProfileMemeSort sort)
{
    switch (sort) {
    // The trailing underscore exists only because new is a C++ keyword; the wire string is "new".
    case ProfileMemeSort::new_:
        return QStringLiteral("new");
    case ProfileMemeSort::oldest:
        return QStringLiteral("oldest");
    case ProfileMemeSort::laughs:
        return QStringLiteral("laughs");
    case ProfileMemeSort::comments:
        return QStringLiteral("comments");
    }
    return QString();
}

std::optional<ProfileMemeSort> profileMemeSort(QStringView rawValue)
{
    for (ProfileMemeSort sort : allProfileMemeSorts()) {
        if (rawValue == Domain::rawValue(sort))
            return sort;
    }
    return std::nullopt;
}

const QList<ProfileMemeSort>& allProfileMemeSorts()
{
    static const QList<ProfileMemeSort> sorts{ProfileMemeSort::new_, ProfileMemeSort::oldest, ProfileMemeSort::laughs,
                                              ProfileMemeSort::comments};
    return sorts;
}

} // namespace Domain

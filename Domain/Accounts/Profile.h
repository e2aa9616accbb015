#pragma once

#include "Domain/Accounts/Account.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// A viewed profile with its counts and the signed-in viewer's relationship to it.
struct Profile {
    struct Counts {
        qint64 followers = 0;
        qint64 following = 0;
        qint64 memes = 0;
        qint64 popularMemes = 0;
        qint64 templatesSubmitted = 0;
        bool operator==(const Counts&) const = default;
    };
    struct Relationship {
        bool follows = false;
        bool notifiesOnPost = false;
        bool isBlocked = false;
        bool canFollow = false;
        bool operator==(const Relationship&) const = default;
    };
    // The laughs and nopes the account's memes received.
    struct Votes {
        qint64 laughs = 0;
        qint64 nopes = 0;
        bool operator==(const Votes&) const = default;
    };

    Account account;
    Counts counts;
    Relationship relationship;
    bool isBanned = false;
    std::optional<Support::Date> bannedUntil;

    bool canMessage() const { return !isBanned && !relationship.isBlocked; }

    bool operator==(const Profile&) const = default;
};

// The editable fields of the signed-in user's profile. An absent field is not sent; a present one is, also
// when empty.
struct ProfileEdit {
    std::optional<QString> bio;
    std::optional<QString> website;
    std::optional<QString> emoji;
    std::optional<QString> coverPhotoPath;
    std::optional<QString> email;

    bool isEmpty() const { return !bio && !website && !emoji && !coverPhotoPath && !email; }

    bool operator==(const ProfileEdit&) const = default;
};

// Which list of a profile's memes is shown.
enum class ProfileList { memes, popular, featured, favourites, voted, hidden };

QString rawValue(ProfileList list);
std::optional<ProfileList> profileList(QStringView rawValue);
const QList<ProfileList>& allProfileLists();
// Only the account's owner may see these lists.
bool isOwnOnly(ProfileList list);

enum class ProfileMemeSort { new_, oldest, laughs, comments };

QString rawValue(ProfileMemeSort sort);
std::optional<ProfileMemeSort> profileMemeSort(QStringView rawValue);
const QList<ProfileMemeSort>& allProfileMemeSorts();

// A cover picture the user may choose; its path is also its identity.
struct CoverPhoto {
    QString path;
    QUrl url;
    bool operator==(const CoverPhoto&) const = default;
};

} // namespace Domain

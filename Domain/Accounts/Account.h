#pragma once

#include "Domain/Accounts/Role.h"
#include "Domain/Economy/Cosmetics.h"
#include "Domain/Economy/Prank.h"
#include "Support/Date.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// One user account as the app knows it: the signed-in one (with its access token) and every other shown.
struct Account {
    QString id;
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QUrl> avatarURL;
    std::optional<QString> bio;
    std::optional<QString> website;
    std::optional<QString> preferredEmoji;
    std::optional<QString> coverPhotoPath;
    // Present only on the signed-in account. A secret: never logged or shown.
    std::optional<QString> accessToken;
    std::optional<Support::Date> createdAt;
    bool isTemporary = false;
    bool isBot = false;
    bool isModerator = false;
    bool isCurator = false;
    bool isBanned = false;
    bool disableFollow = false;
    qint64 score = 0;
    std::optional<Cosmetics> cosmetics;
    std::optional<QString> daroduvId;
    std::optional<Prank> prank;
    // Absent and false read alike in every rule, but are kept apart: a removed god role is stored as false.
    std::optional<bool> god;

    // The administrator account "1", or any god.
    bool isAdmin() const { return id == u"1" || god.value_or(false); }
    bool isGod() const { return god.value_or(false); }
    // Moderators, administrators, and accounts whose score is above every score level's threshold.
    bool reviewsTemplates() const;
    // The prank when it is still live at `time`.
    std::optional<Prank> livePrank(Support::Date time) const;
    // The emoji shown beside the user name (AccountEmoji).
    QString emoji() const;
    // The staff roles held, in rank order.
    QList<Role> roles() const;
    bool has(Role role) const;
    // A copy with the role's flag set; god becomes a present value even when it is false.
    Account setting(Role role, bool held) const;

    // The stored form. It carries "accessToken" only when the account holds one; stores that must not keep the
    // token write `withoutAccessToken()`.
    QJsonObject toJson() const;
    static Account fromJson(const QJsonValue& value);
    Account withoutAccessToken() const;

    bool operator==(const Account&) const = default;
};

} // namespace Domain

#pragma once

#include "Domain/Accounts/Account.h"

#include <QString>
#include <optional>

namespace Presentation {

// Which profile a profile screen shows: the viewer's own, an account's (looked up by its id), or the account
// with a username.
struct ProfileTarget {
    enum class Kind { me, account, username };

    Kind kind = Kind::me;
    // For `account`; kept without its access token.
    std::optional<Domain::Account> account;
    // For `username`.
    QString username;

    static ProfileTarget me() { return {}; }
    static ProfileTarget of(const Domain::Account& account) { return {Kind::account, account.withoutAccessToken(), {}}; }
    static ProfileTarget named(QString username) { return {Kind::username, std::nullopt, std::move(username)}; }

    bool operator==(const ProfileTarget&) const = default;
};

} // namespace Presentation

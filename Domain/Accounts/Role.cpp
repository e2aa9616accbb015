/*
 * Converts roles to and from their stored text and badge emoji, and reads and sets an account's
 * role flags. role() finds a role by comparing the text with rawValue of each entry in allRoles,
 * so both must cover the same cases. Account::roles() also walks allRoles, so it gives the held
 * roles in rank order.
 */
#include "Domain/Accounts/Role.h"

#include "Domain/Accounts/Account.h"

namespace Domain {

QString rawValue(Role role)
{
    switch (role) {
    case Role::god:
        return QStringLiteral("god");
    case Role::moderator:
        return QStringLiteral("moderator");
    case Role::curator:
        return QStringLiteral("curator");
    }
    // Reached only for a value outside the declared cases, and gives an empty string.
    return QString();
}

std::optional<Role> role(QStringView rawValue)
{
    for (Role candidate : allRoles()) {
        if (rawValue == Domain::rawValue(candidate))
            return candidate;
    }
    return std::nullopt;
}

const QList<Role>& allRoles()
{
    static const QList<Role> roles{Role::god, Role::moderator, Role::curator};
    return roles;
}

QString badge(Role role)
{
    switch (role) {
    case Role::god:
        return QStringLiteral("\u26A1\uFE0F");
    case Role::moderator:
        return QStringLiteral("\U0001F6E1\uFE0F");
    case Role::curator:
        return QStringLiteral("\U0001F3AD");
    }
    return QString();
}

QList<Role> Account::roles() const
{
    QList<Role> held;
    for (Role r : allRoles()) {
        if (has(r))
            held.append(r);
    }
    return held;
}

bool Account::has(Role role) const
{
    switch (role) {
    case Role::god:
        return isGod();
    case Role::moderator:
        return isModerator;
    case Role::curator:
        return isCurator;
    }
    return false;
}

// Returns a changed copy; the account it is called on stays as it was.
Account Account::setting(Role role, bool held) const
{
    Account copy = *this;
    switch (role) {
    case Role::god:
        copy.god = held;
        break;
    case Role::moderator:
        copy.isModerator = held;
        break;
    case Role::curator:
        copy.isCurator = held;
        break;
    }
    return copy;
}

} // namespace Domain

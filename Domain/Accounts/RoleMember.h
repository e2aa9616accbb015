#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/Moderation/ModerationLogEntry.h"
#include "Support/Date.h"

#include <QList>
#include <optional>

namespace Domain {

// A role as a member holds it.
struct RoleGrant {
    Role role = Role::curator;
    std::optional<Support::Date> since;
    std::optional<QString> byId;
    std::optional<QString> byName;
    bool operator==(const RoleGrant&) const = default;
};

// One row of the staff list.
struct RoleMember {
    Account account;
    QList<RoleGrant> grants;
    qint64 actionsLast30Days = 0;
    std::optional<Support::Date> lastActionAt;

    const QString& id() const { return account.id; }
    // The highest-ranked role among the grants; none without grants.
    std::optional<Role> topRole() const;

    bool operator==(const RoleMember&) const = default;
};

// One entry of an account's role history: a role given (granted) or taken away.
struct RoleChange {
    Role role = Role::curator;
    bool granted = false;
    std::optional<Support::Date> date;
    std::optional<QString> byId;
    std::optional<QString> byName;
    bool operator==(const RoleChange&) const = default;
};

// What an account's role page shows: its role changes and the moderator actions it took, in the server's order.
struct RoleHistory {
    Account account;
    QList<RoleChange> changes;
    QList<ModerationLogEntry> actions;
    bool operator==(const RoleHistory&) const = default;
};

} // namespace Domain

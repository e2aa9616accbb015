#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Moderation/ModerationWireRecords.h"
#include "Domain/Accounts/RoleMember.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The role endpoints' answers. Role names match exactly; times are whole seconds since 1970, below 1 none.
namespace DataLayer {

struct RoleGrantDTO {
    QString role;
    std::optional<FlexibleInt> since;
    std::optional<ReporterDTO> by;

    static RoleGrantDTO fromJson(const QJsonValue& json);
};

struct RoleMemberDTO {
    AccountDTO account;
    std::optional<QList<Lossy<RoleGrantDTO>>> roles;
    std::optional<FlexibleInt> actions30d;   // "actions_30d"
    std::optional<FlexibleInt> lastActionAt; // "last_action_at"

    static RoleMemberDTO fromJson(const QJsonValue& json);
};

struct RoleChangeDTO {
    QString role;
    FlexibleBool granted;
    std::optional<FlexibleInt> at;
    std::optional<ReporterDTO> by;

    static RoleChangeDTO fromJson(const QJsonValue& json);
};

struct RoleHistoryDTO {
    AccountDTO account;
    std::optional<QList<Lossy<RoleChangeDTO>>> changes;
    std::optional<QList<Lossy<ModerationActionDTO>>> actions;

    static RoleHistoryDTO fromJson(const QJsonValue& json);
};

struct RoleSetDTO {
    AccountDTO account;

    static RoleSetDTO fromJson(const QJsonValue& json);
};

// None for a member whose account has no usable id; grants of unknown roles are left out.
std::optional<Domain::RoleMember> mapRoleMember(const RoleMemberDTO& dto);
// Throws mapAccount's APIError for a history account without a usable id. Actions without a moderator are the
// history account's own.
Domain::RoleHistory mapRoleHistory(const RoleHistoryDTO& dto);

} // namespace DataLayer

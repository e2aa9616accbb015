/*
 * Reads the role endpoints' JSON into records and maps members and histories to domain types.
 * Grants and changes whose role name Domain::role does not recognise are skipped, and the
 * granter's id and name come from the optional "by" account through two small helpers. A member
 * with an unusable account is dropped, while a history lets mapAccount's error through. History
 * actions reuse mapModerationLogEntry and take the history account as their moderator when none
 * was sent.
 */
#include "DataLayer/Moderation/RoleWireRecords.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/WireReading.h"
#include "DataLayer/Wire/UnixTime.h"

namespace DataLayer {

RoleGrantDTO RoleGrantDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("RoleGrantDTO"));
    // The role name is required; the time and the granting account may be missing.
    return RoleGrantDTO{Wire::required<QString>(o, QStringLiteral("role")), Wire::optional<FlexibleInt>(o, QStringLiteral("since")),
                        Wire::optional<ReporterDTO>(o, QStringLiteral("by"))};
}

RoleMemberDTO RoleMemberDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("RoleMemberDTO"));
    return RoleMemberDTO{Wire::required<AccountDTO>(o, QStringLiteral("account")),
                         Wire::optional<QList<Lossy<RoleGrantDTO>>>(o, QStringLiteral("roles")),
                         Wire::optional<FlexibleInt>(o, QStringLiteral("actions_30d")),
                         Wire::optional<FlexibleInt>(o, QStringLiteral("last_action_at"))};
}

RoleChangeDTO RoleChangeDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("RoleChangeDTO"));
    // Both the role and the granted flag are required; the time and the actor are optional.
    return RoleChangeDTO{Wire::required<QString>(o, QStringLiteral("role")), Wire::required<FlexibleBool>(o, QStringLiteral("granted")),
                         Wire::optional<FlexibleInt>(o, QStringLiteral("at")), Wire::optional<ReporterDTO>(o, QStringLiteral("by"))};
}

RoleHistoryDTO RoleHistoryDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("RoleHistoryDTO"));
    return RoleHistoryDTO{Wire::required<AccountDTO>(o, QStringLiteral("account")),
                          Wire::optional<QList<Lossy<RoleChangeDTO>>>(o, QStringLiteral("changes")),
                          Wire::optional<QList<Lossy<ModerationActionDTO>>>(o, QStringLiteral("actions"))};
}

RoleSetDTO RoleSetDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("RoleSetDTO"));
    // A role set answer is read only for its account.
    return RoleSetDTO{Wire::required<AccountDTO>(o, QStringLiteral("account"))};
}

namespace {

std::optional<QString> granterId(const std::optional<ReporterDTO>& by)
{
    // Gives none when either the "by" object or its id is missing.
    if (!by || !by->id)
        return std::nullopt;
    return by->id->value;
}

std::optional<QString> granterName(const std::optional<ReporterDTO>& by)
{
    return by ? by->username : std::nullopt;
}

} // namespace

std::optional<Domain::RoleMember> mapRoleMember(const RoleMemberDTO& dto)
{
    Domain::RoleMember member;
    try {
        // An account that mapAccount rejects drops this member instead of failing the whole list.
        member.account = mapAccount(dto.account);
    } catch (const APIError&) {
        return std::nullopt;
    }
    if (dto.roles) {
        for (const RoleGrantDTO& grant : kept(*dto.roles)) {
            const std::optional<Domain::Role> role = Domain::role(grant.role);
            // An unrecognised role skips only that grant; the member is still returned.
            if (role)
                member.grants.append(Domain::RoleGrant{*role, positiveUnixTime(grant.since), granterId(grant.by),
                                                       granterName(grant.by)});
        }
    }
    // A missing action count becomes 0.
    member.actionsLast30Days = dto.actions30d ? dto.actions30d->value : 0;
    member.lastActionAt = positiveUnixTime(dto.lastActionAt);
    return member;
}

Domain::RoleHistory mapRoleHistory(const RoleHistoryDTO& dto)
{
    Domain::RoleHistory history;
    // There is no catch here, so an APIError from mapAccount leaves the function. It has to run
    // first, because the moderator fallback below reads history.account.
    history.account = mapAccount(dto.account);
    if (dto.changes) {
        for (const RoleChangeDTO& change : kept(*dto.changes)) {
            const std::optional<Domain::Role> role = Domain::role(change.role);
            if (role)
                history.changes.append(Domain::RoleChange{*role, change.granted.value, positiveUnixTime(change.at),
                                                          granterId(change.by), granterName(change.by)});
        }
    }
    if (dto.actions) {
        for (const ModerationActionDTO& action : kept(*dto.actions)) {
            std::optional<Domain::ModerationLogEntry> entry = mapModerationLogEntry(action);
            if (!entry)
                continue;
            // The id and the name are filled separately. An entry that has a moderator name but no
            // id gets only the history account's id, and keeps its own name.
            if (!entry->moderatorId)
                entry->moderatorId = history.account.id;
            if (!entry->moderatorName)
                entry->moderatorName = history.account.username;
            history.actions.append(*entry);
        }
    }
    return history;
}

} // namespace DataLayer

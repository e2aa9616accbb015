#include "Domain/Accounts/RoleMember.h"


namespace Domain {

std::optional<Role> RoleMember::topRole() const
{
    std::optional<Role> top;
    for (const RoleGrant& grant : grants) {
        // Roles are declared in rank order, god first.
        if (!top || grant.role < *top)
            top = grant.role;
    }
    return top;
}

} // namespace Domain

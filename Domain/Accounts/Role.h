#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// A staff role. The order of the cases is the rank order, god highest.
enum class Role { god, moderator, curator };

QString rawValue(Role role);
std::optional<Role> role(QStringView rawValue);
const QList<Role>& allRoles();
// The badge emoji shown with the role.
QString badge(Role role);

} // namespace Domain

#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace Support::Ids {

// Upper-case text without braces, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString text(const QUuid& id);
// Strict: exactly 36 characters of hex digits (either case) with hyphens at 8, 13, 18 and 23.
std::optional<QUuid> parse(QStringView text);

} // namespace Support::Ids

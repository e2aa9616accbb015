#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace DesignSystem::Symbols {

// The system symbol names the screens use, each drawn as an SVG icon of our own bundled with the module.
const QStringList& names();
// The icon's resource path; nothing for a name without an icon.
std::optional<QString> resourcePath(const QString& name);

} // namespace DesignSystem::Symbols

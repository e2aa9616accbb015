/*
 * Maps symbol names to bundled SVG resources, allowing only names in a fixed list.
 */
#include "DesignSystem/Style/Symbols.h"

namespace DesignSystem::Symbols {

const QStringList& names()
{
    static const QStringList list{
        QStringLiteral("arrow.up.forward.app"),
        QStringLiteral("chevron.left"),
        QStringLiteral("film"),
        QStringLiteral("magnifyingglass"),
        QStringLiteral("photo"),
        QStringLiteral("photo.badge.exclamationmark"),
        QStringLiteral("textformat.size.larger"),
        QStringLiteral("textformat.size.smaller"),
        QStringLiteral("wifi.exclamationmark"),
        QStringLiteral("xmark.circle.fill"),
    };
    return list;
}

std::optional<QString> resourcePath(const QString& name)
{
    // Matches the list exactly, letter case included; an SVG present in the resources but not
    // listed still yields nothing. For example, "film" gives icons/film.svg under the module's
    // prefix.
    if (!names().contains(name))
        return std::nullopt;
    return QStringLiteral(":/qt-project.org/imports/DesignSystem/icons/%1.svg").arg(name);
}

} // namespace DesignSystem::Symbols

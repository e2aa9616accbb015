#include "Courier/Extension/UniformType.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace Courier::UniformType {

namespace {

// The major type a family identifier names ("image" for "image/*"); none for any other identifier.
std::optional<QString> familyOf(const QString& identifier)
{
    if (!identifier.endsWith(QStringLiteral("/*")))
        return std::nullopt;
    const QString major = identifier.chopped(2);
    if (major.isEmpty() || major.contains(u'/') || major.contains(u'*'))
        return std::nullopt;
    return major;
}

QMimeType mimeType(const QString& identifier)
{
    return QMimeDatabase().mimeTypeForName(identifier);
}

bool isInFamily(const QMimeType& type, const QString& major)
{
    // The trailing slash keeps a major type such as "imagery" out of the "image" family.
    const QString prefix = major + u'/';
    if (type.name().startsWith(prefix))
        return true;
    const QStringList ancestors = type.allAncestors();
    for (const QString& ancestor : ancestors) {
        if (ancestor.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

bool isKnown(const QString& identifier)
{
    return familyOf(identifier).has_value() || mimeType(identifier).isValid();
}

bool conforms(const QString& identifier, const QString& to)
{
    if (identifier == to)
        return true;
    const auto ownFamily = familyOf(identifier);
    if (ownFamily)
        return false; // a family conforms only to itself
    const QMimeType type = mimeType(identifier);
    if (!type.isValid())
        return false;
    if (const auto family = familyOf(to))
        return isInFamily(type, *family);
    return type.inherits(to);
}

std::optional<QString> preferredExtension(const QString& identifier)
{
    if (familyOf(identifier))
        return std::nullopt;
    const QMimeType type = mimeType(identifier);
    if (!type.isValid() || type.preferredSuffix().isEmpty())
        return std::nullopt;
    return type.preferredSuffix();
}

QStringList identifiersOfFile(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    QStringList identifiers{type.name()};
    const QStringList ancestors = type.allAncestors();
    for (const QString& ancestor : ancestors) {
        // Ancestors already listed are skipped, so each identifier appears once.
        if (!identifiers.contains(ancestor))
            identifiers.append(ancestor);
    }
    return identifiers;
}

} // namespace Courier::UniformType

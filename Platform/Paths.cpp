#include "Platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {

namespace {
QString clean(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

Paths::Paths(Folders folders)
    : m_folders{
          .applicationSupport = clean(folders.applicationSupport),
          .caches = clean(folders.caches),
          .temporary = clean(folders.temporary),
          .legacyDocuments = clean(folders.legacyDocuments),
          .groupRoot = clean(folders.groupRoot),
      }
{
}

Paths Paths::standard()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QString group = qEnvironmentVariable(groupRootVariable);
    if (group.isEmpty()) {
        group = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/daduzed/")
            + groupIdentifier;
    }
    return Paths(Folders{
        .applicationSupport = data,
        .caches = caches,
        .temporary = caches + QStringLiteral("/tmp"),
        .legacyDocuments = data + QStringLiteral("/Documents"),
        .groupRoot = group,
    });
}

Paths Paths::inside(const QString& root)
{
    const QDir dir(root);
    return Paths(Folders{
        .applicationSupport = dir.filePath(QStringLiteral("Application Support")),
        .caches = dir.filePath(QStringLiteral("Caches")),
        .temporary = dir.filePath(QStringLiteral("tmp")),
        .legacyDocuments = dir.filePath(QStringLiteral("Documents")),
        .groupRoot = dir.filePath(groupIdentifier),
    });
}

} // namespace Platform

/*
 * Holds the program's folders as absolute, cleaned paths: every Folders set, whether from
 * standard(), from inside() or given directly, passes through the constructor, which normalizes
 * each entry. standard() reads the XDG locations and the group-root environment variable, and
 * inside() places every folder under one root. provideRuntimeFolder() only touches the process
 * environment.
 */
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {
// Resolves a relative path against the current working folder, then drops ".", ".." and doubled
// slashes: "a/../b" with /home/u as working folder gives "/home/u/b".
QString clean(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

// An empty pictures entry stays empty, because clean() of an empty path would give the working
// folder instead of meaning none.
Paths::Paths(Folders folders)
    : m_folders{
          .applicationSupport = clean(folders.applicationSupport),
          .caches = clean(folders.caches),
          .temporary = clean(folders.temporary),
          .legacyDocuments = clean(folders.legacyDocuments),
          .groupRoot = clean(folders.groupRoot),
          .pictures = folders.pictures.isEmpty() ? QString() : clean(folders.pictures),
      }
{
}

Paths Paths::standard()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // A set group-root variable wins over the default below, even a relative one, which the
    // constructor then makes absolute.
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
        .pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
    });
}

void Paths::provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
    // A folder already there from an earlier run is accepted here and vetted below.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    // lstat does not follow links, so a link, a file or another user's folder at that name leaves
    // the variable unset.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

QString Paths::settingsHelp()
{
    // A negative field width left-aligns the variable's name, padded to 18 characters.
    return QStringLiteral(
        "Folders (environment variables):\n"
        "  %1  the app group's shared folder (default: daduzed/%2 in XDG_DATA_HOME)\n"
        "  XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME  the program's own data, caches and settings\n")
        .arg(QLatin1String(groupRootVariable), -18)
        .arg(groupIdentifier);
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
        .pictures = dir.filePath(QStringLiteral("Pictures")),
    });
}

} // namespace Platform

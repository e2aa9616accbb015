/*
 * Checks that an asset name is a single plain path component, builds its local path inside a
 * folder, and gives asset file errors a message made from their kind and path.
 */
#include "Domain/Memes/AssetFiles.h"

#include <QDir>

namespace Domain {

bool AssetFiles::isPlainName(const QString& name)
{
    // Rejecting empty, "." and "..", either slash and NUL keeps a name from pointing at the folder
    // itself, its parent or any other path.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QChar(0));
}

std::optional<QString> AssetFiles::path(const QUrl& folder, const QString& name)
{
    // A folder URL that is not a local file also yields none.
    if (!isPlainName(name) || !folder.isLocalFile())
        return std::nullopt;
    return QDir(folder.toLocalFile()).filePath(name);
}

namespace {
QString describe(AssetFileError::Kind kind, const QString& path)
{
    switch (kind) {
    case AssetFileError::Kind::notPlainName: return QStringLiteral("not a plain file name: %1").arg(path);
    case AssetFileError::Kind::cannotWrite: return QStringLiteral("cannot write %1").arg(path);
    case AssetFileError::Kind::cannotCopy: return QStringLiteral("cannot copy to %1").arg(path);
    }
    // Reached only for a value outside the three kinds; the bare path becomes the message.
    return path;
}
} // namespace

AssetFileError::AssetFileError(Kind kind, QString path)
    : Support::Error(describe(kind, path)), m_kind(kind), m_path(std::move(path))
{
}

} // namespace Domain

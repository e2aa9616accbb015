#include "Platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Platform {

FileError::FileError(QString path, QString reason)
    : Error(QStringLiteral("%1: %2").arg(path, reason)), m_path(std::move(path))
{
}

namespace Files {

namespace {
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

void makePrivateFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QFileInfo info(path);
    if (info.isDir())
        return;
    if (info.exists())
        throw FileError(path, QStringLiteral("exists and is not a folder"));
    // Create the missing parents one by one so each new folder is private from the start.
    QStringList missing;
    QString current = path;
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& each : missing) {
        if (!QDir().mkdir(each, ownerOnlyFolder) && !QFileInfo(each).isDir())
            throw FileError(each, QStringLiteral("cannot create the folder"));
    }
}

void writeAtomically(const QString& file, const QByteArray& bytes)
{
    makePrivateFolder(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(file, out.errorString());
    out.setPermissions(ownerOnlyFile);
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw FileError(file, reason);
    }
    if (!out.commit())
        throw FileError(file, out.errorString());
}

std::optional<QByteArray> read(const QString& file)
{
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool remove(const QString& file)
{
    QFile::remove(file);
    return !QFileInfo::exists(file) && !QFileInfo(file).isSymLink();
}

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace Files
} // namespace Platform

#include "DataLayer/Creation/PicturesFolderLibrary.h"

#include "Platform/Files.h"
#include "Support/Async/InPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace DataLayer {

namespace {
// "name.ext", then "name 2.ext", "name 3.ext"...; a name without an extension just gets the number.
QString picturesCandidateName(const QFileInfo& source, int number)
{
    if (number == 1)
        return source.fileName();
    const QString base = source.completeBaseName().isEmpty() ? source.fileName() : source.completeBaseName();
    const QString suffix = source.completeBaseName().isEmpty() ? QString() : source.suffix();
    const QString numbered = base + QStringLiteral(" %1").arg(number);
    return suffix.isEmpty() ? numbered : numbered + u'.' + suffix;
}

// Enough for any real folder; past it something is wrong and the save fails.
constexpr int picturesMostNumbers = 100000;
} // namespace

PicturesFolderLibrary::PicturesFolderLibrary(QString folder) : m_folder(std::move(folder)) {}

std::shared_ptr<PicturesFolderLibrary> PicturesFolderLibrary::makeDefault(const Platform::Paths& paths)
{
    return std::make_shared<PicturesFolderLibrary>(paths.pictures());
}

Support::Task<void> PicturesFolderLibrary::save(QUrl file, bool)
{
    if (!file.isLocalFile())
        throw Platform::FileError(file.toString(), QStringLiteral("not a local file"));
    const QString source = file.toLocalFile();
    const QString folder = m_folder;
    auto copying = Support::inPool([source, folder] { copyIntoFolder(source, folder); });
    co_await std::move(copying);
}

QString PicturesFolderLibrary::copyIntoFolder(const QString& source, const QString& folder)
{
    if (folder.isEmpty())
        throw Platform::FileError(source, QStringLiteral("there is no pictures folder"));
    const QFileInfo info(source);
    if (!info.isFile())
        throw Platform::FileError(source, QStringLiteral("not a file"));
    if (!QDir().mkpath(folder))
        throw Platform::FileError(folder, QStringLiteral("cannot create the folder"));

    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw Platform::FileError(source, input.errorString());
    // Written in full under a hidden name first, so that the picture never shows half-written.
    QTemporaryFile partial(QDir(folder).filePath(QStringLiteral(".saving-XXXXXX")));
    if (!partial.open())
        throw Platform::FileError(folder, partial.errorString());
    QByteArray chunk;
    while (!(chunk = input.read(1 << 20)).isEmpty()) {
        if (partial.write(chunk) != chunk.size())
            throw Platform::FileError(partial.fileName(), partial.errorString());
    }
    if (input.error() != QFileDevice::NoError)
        throw Platform::FileError(source, input.errorString());
    if (!partial.flush())
        throw Platform::FileError(partial.fileName(), partial.errorString());
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    const QString written = partial.fileName();
    partial.close();

    // Renaming never replaces an existing file, so a name taken meanwhile by someone else is skipped too.
    for (int number = 1; number <= picturesMostNumbers; ++number) {
        const QString target = QDir(folder).filePath(picturesCandidateName(info, number));
        if (QFile::rename(written, target))
            return target; // the temporary file's own removal then finds nothing
        if (!QFileInfo::exists(target))
            throw Platform::FileError(target, QStringLiteral("cannot store the picture"));
    }
    throw Platform::FileError(folder, QStringLiteral("no free file name"));
}

} // namespace DataLayer

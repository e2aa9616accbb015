/*
 * Copies inserted files into the conversation folder on the global thread pool. insertAttachment
 * captures a shared_ptr to the object so it outlives the queued job, then runs copyIn, the
 * inserted callback and the completion, passing any exception to the completion. copyIn copies to
 * a hidden unique name, sets fixed permissions and renames to the first free candidate, all under
 * one mutex.
 */
#include "Parlor/Host/FolderConversation.h"

#include "Platform/Files.h"
#include "Support/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>
#include <QUuid>

namespace Parlor {

FolderConversation::FolderConversation(QString folder, Inserted inserted)
    : m_folder(std::move(folder)), m_inserted(std::move(inserted))
{
}

// completeSuffix is everything after the first dot: ("meme.jpg", 3) gives meme-3.jpg, ("a.tar.gz",
// 2) gives a-2.tar.gz, ("notes", 2) gives notes-2.
QString FolderConversation::candidateName(const QString& name, int n)
{
    if (n <= 1)
        return name;
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1-%2").arg(stem).arg(n)
                            : QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(suffix);
}

QString FolderConversation::copyIn(const QString& source, const QString& name)
{
    if (!QFileInfo(source).isFile())
        throw Support::Error(QStringLiteral("No file to insert at %1").arg(source));
    // A name from outside never leaves the folder.
    const QString safeName = Platform::Files::isPlainFileName(name) ? name : QStringLiteral("attachment");

    QMutexLocker lock(&m_naming);
    QDir().mkpath(m_folder);
    const QDir folder(m_folder);
    // The copy goes first to a unique hidden name, so a half-written file never appears under a
    // final name.
    const QString partial = folder.filePath(QStringLiteral(".incoming-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!QFile::copy(source, partial))
        throw Support::Error(QStringLiteral("Cannot copy %1 into %2").arg(source, m_folder));
    // A copy keeps its source's permissions, which differ between the renderer's writers: every attachment
    // gets the same ones.
    QFile::setPermissions(partial, attachmentPermissions);
    // Renaming never replaces a file, so an existing attachment is never overwritten.
    for (int n = 1; n < 10000; ++n) {
        // Tries up to 9999 names; a taken name or a failed rename moves on to the next.
        const QString target = folder.filePath(candidateName(safeName, n));
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(partial, target))
            return target;
    }
    // Every name tried failed: the temporary copy is removed before the error.
    QFile::remove(partial);
    throw Support::Error(QStringLiteral("No free name for %1 in %2").arg(safeName, m_folder));
}

void FolderConversation::insertAttachment(QUrl file, std::optional<QString> alternateFilename, Completion completion)
{
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start([self, file, alternateFilename, completion] {
        std::exception_ptr failure;
        try {
            if (!file.isLocalFile())
                throw Support::Error(QStringLiteral("Only local files can be inserted: %1").arg(file.toString()));
            const QString source = file.toLocalFile();
            const QString path = self->copyIn(source, alternateFilename.value_or(QFileInfo(source).fileName()));
            if (self->m_inserted)
                self->m_inserted(path);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on the worker thread, with a null exception pointer on success.
        if (completion)
            completion(failure);
    });
}

} // namespace Parlor

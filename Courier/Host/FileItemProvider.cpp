/*
 * Serves a command-line file through the ItemProvider interface. Data and file loads first check
 * the asked type against the registered types, and on a mismatch call the handler at once on the
 * caller's thread. Otherwise the work runs on Qt's global thread pool, and the handler is called
 * there. Each task captures copies of the path and folder, not the provider itself.
 */
#include "Courier/Host/FileItemProvider.h"

#include "Platform/Files.h"
#include "Support/Ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>
#include <QThreadPool>
#include <unistd.h>

namespace Courier {

namespace {

QString noItemOf(const QString& typeIdentifier)
{
    return QStringLiteral("The item has no representation of type %1.").arg(typeIdentifier);
}

// A hard link when the folders share a file system (no bytes copied), a copy otherwise.
bool lend(const QString& source, const QString& lent)
{
    // When the hard link fails for any reason, for instance across file systems, the bytes are
    // copied instead.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(lent).constData()) == 0)
        return true;
    return QFile::copy(source, lent);
}

} // namespace

FileItemProvider::FileItemProvider(QString path, QStringList typeIdentifiers, QString lendingFolder)
    : m_path(std::move(path)), m_types(std::move(typeIdentifiers)), m_lendingFolder(std::move(lendingFolder))
{
}

void FileItemProvider::loadDataRepresentation(const QString& typeIdentifier, DataHandler handler)
{
    if (!hasItemConformingTo(typeIdentifier)) {
        handler(std::nullopt, noItemOf(typeIdentifier));
        return;
    }
    QThreadPool::globalInstance()->start([path = m_path, handler = std::move(handler)] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            handler(std::nullopt, file.errorString());
            return;
        }
        QByteArray bytes = file.readAll();
        // readAll reports no error by itself, so the device's error is checked to tell a failed
        // read from an empty file.
        if (file.error() != QFileDevice::NoError) {
            handler(std::nullopt, file.errorString());
            return;
        }
        handler(std::move(bytes), QString());
    });
}

void FileItemProvider::loadFileRepresentation(const QString& typeIdentifier, FileHandler handler)
{
    if (!hasItemConformingTo(typeIdentifier)) {
        handler(std::nullopt, noItemOf(typeIdentifier));
        return;
    }
    QThreadPool::globalInstance()->start([path = m_path, folder = m_lendingFolder, handler = std::move(handler)] {
        // One folder per loan keeps the file's own name, extension included.
        const QString loan = folder + u'/' + Support::Ids::text(QUuid::createUuid());
        try {
            // A fresh random folder name keeps two loans of the same file apart.
            Platform::Files::makePrivateFolder(loan);
        } catch (const Platform::FileError& error) {
            handler(std::nullopt, QString::fromUtf8(error.what()));
            return;
        }
        const QString lent = loan + u'/' + QFileInfo(path).fileName();
        if (!lend(path, lent)) {
            // Removes the loan folder, with any partial copy, before reporting the failure.
            QDir(loan).removeRecursively();
            handler(std::nullopt, QStringLiteral("Cannot lend %1.").arg(path));
            return;
        }
        handler(lent, QString());
        // The whole loan folder goes once the handler returns, taking the lent link or copy with
        // it.
        QDir(loan).removeRecursively();
    });
}

void FileItemProvider::loadImage(ImageHandler handler)
{
    QThreadPool::globalInstance()->start([path = m_path, handler = std::move(handler)] {
        QImageReader reader(path);
        // Applies the file's orientation metadata, so a rotated photo arrives upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // A null image means reading failed, and the reader's error string becomes the reason.
        if (image.isNull())
            handler(std::nullopt, reader.errorString());
        else
            handler(image, QString());
    });
}

} // namespace Courier

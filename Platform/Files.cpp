/*
 * Creates private folders, writes files atomically through QSaveFile, reads whole files, removes
 * files and checks outside names. AtomicFileWriter makes the parent folder, opens a temporary save
 * file, takes pieces through write() and puts them in place only on commit(); its destructor
 * cancels any writing still open. writeAtomically runs these three steps in that order.
 */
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
    // An absolute, cleaned path lets the walk up through parents end at the root.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QFileInfo info(path);
    if (info.isDir())
        return;
    if (info.exists())
        throw FileError(path, QStringLiteral("exists and is not a folder"));
    // Create the missing parents one by one so each new folder is private from the start.
    QStringList missing;
    QString current = path;
    // Walks up to the nearest existing ancestor, prepending so parents come first: for /a/b/c with
    // only /a present, missing is [/a/b, /a/b/c].
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // At the root, path() returns the path itself, which would otherwise loop forever.
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& each : missing) {
        // A folder that appears between the check and mkdir still counts as made.
        if (!QDir().mkdir(each, ownerOnlyFolder) && !QFileInfo(each).isDir())
            throw FileError(each, QStringLiteral("cannot create the folder"));
    }
}

AtomicFileWriter::AtomicFileWriter(const QString& file) : m_path(file)
{
    makePrivateFolder(QFileInfo(file).absolutePath());
    m_file = std::make_unique<QSaveFile>(file);
    if (!m_file->open(QIODevice::WriteOnly))
        throw FileError(file, m_file->errorString());
    // This applies to the open temporary file, so the committed file keeps mode 0600.
    m_file->setPermissions(ownerOnlyFile);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // An uncommitted save file removes its temporary file when it goes.
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

void AtomicFileWriter::write(QByteArrayView bytes)
{
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        // The reason is kept, then writing is cancelled so a later commit() discards the partial
        // file.
        const QString reason = m_file->errorString();
        m_file->cancelWriting();
        throw FileError(m_path, reason);
    }
}

void AtomicFileWriter::commit()
{
    if (!m_file->commit())
        throw FileError(m_path, m_file->errorString());
}

void writeAtomically(const QString& file, const QByteArray& bytes)
{
    AtomicFileWriter out(file);
    out.write(bytes);
    out.commit();
}

std::optional<QByteArray> read(const QString& file)
{
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    // A failed read gives none, never partial content.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool remove(const QString& file)
{
    QFile::remove(file);
    // QFileInfo::exists follows links, so a dangling symlink left behind is also reported as not
    // removed.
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

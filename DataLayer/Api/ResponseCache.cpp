/*
 * Maps keys to sealed cache files: the key's SHA-256 in hex names the file, data reads and opens
 * it, store seals and writes it atomically, and removeAll deletes the whole folder.
 */
#include "DataLayer/Api/ResponseCache.h"

#include "Platform/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace DataLayer {

// The folder is made absolute and normalized once, so every file path built from it is absolute.
ResponseCache::ResponseCache(QString directory, Platform::SecretBox box)
    : m_directory(QDir::cleanPath(QDir(directory).absolutePath())), m_box(std::move(box))
{
}

std::shared_ptr<ResponseCache> ResponseCache::makeDefault(const Platform::Paths& paths, Platform::SecretBox box)
{
    Platform::Files::makePrivateFolder(paths.caches());
    return std::make_shared<ResponseCache>(paths.caches() + QStringLiteral("/MemeAPI"), std::move(box));
}

QString ResponseCache::cacheFileURL(const QString& key) const
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    // A 32-byte digest gives 64 hex characters joined with no separator.
    return m_directory + u'/' + hexPairs(digest).join(QString());
}

std::optional<QByteArray> ResponseCache::data(const QString& key) const
{
    const QString file = cacheFileURL(key);
    const auto sealed = Platform::Files::read(file);
    if (!sealed)
        return std::nullopt;
    // The file name is the sealing context, so an entry copied into another key's file does not
    // open as that key's answer.
    return m_box.open(*sealed, QFileInfo(file).fileName().toLatin1());
}

void ResponseCache::store(const QByteArray& bytes, const QString& key)
{
    const QString file = cacheFileURL(key);
    try {
        Platform::Files::writeAtomically(file, m_box.seal(bytes, QFileInfo(file).fileName().toLatin1()));
    } catch (const Platform::FileError&) {
        // The old entry, if any, stays.
    }
}

void ResponseCache::removeAll()
{
    QDir(m_directory).removeRecursively();
}

QStringList hexPairs(const QByteArray& digest)
{
    QStringList pairs;
    pairs.reserve(digest.size());
    for (char byte : digest)
        pairs.append(QString::asprintf("%02x", static_cast<unsigned char>(byte)));
    return pairs;
}

} // namespace DataLayer

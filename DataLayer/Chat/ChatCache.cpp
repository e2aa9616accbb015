/*
 * Stores the server's raw chat answers as per-account files. fileURL checks the account id and the
 * key and builds the path. write and read both go through fileURL, so neither touches a file when
 * there is no directory or a name is refused.
 */
#include "DataLayer/Chat/ChatCache.h"

#include "Platform/Files.h"

#include <QDir>

namespace DataLayer {

ChatCache::ChatCache(std::optional<QString> directory) : m_directory(std::move(directory)) {}

std::optional<QString> ChatCache::fileURL(const QString& key, const QString& accountId) const
{
    // A refused name gives none, just as a missing directory does: a key "../x" or an empty
    // account id finds and writes nothing.
    if (!m_directory || !Platform::Files::isPlainFileName(accountId) || !Platform::Files::isPlainFileName(key))
        return std::nullopt;
    return QDir(*m_directory).filePath(accountId + u'/' + key + QStringLiteral(".json"));
}

void ChatCache::write(const QByteArray& bytes, const QString& key, const QString& accountId) const
{
    const std::optional<QString> file = fileURL(key, accountId);
    if (!file)
        return;
    try {
        // The write goes through writeAtomically, so a reader sees either the old bytes or the new
        // ones.
        Platform::Files::writeAtomically(*file, bytes);
    } catch (const Platform::FileError&) {
        // The live answer has been given already; a cache that cannot be written stays as it was.
    }
}

std::optional<QByteArray> ChatCache::read(const QString& key, const QString& accountId) const
{
    const std::optional<QString> file = fileURL(key, accountId);
    if (!file)
        return std::nullopt;
    // A missing or unreadable file gives none.
    return Platform::Files::read(*file);
}

} // namespace DataLayer

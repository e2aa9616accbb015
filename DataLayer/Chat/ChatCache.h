#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace DataLayer {

// The server's raw chat answers kept per signed-in account, so that lists show before the network answers:
// `<directory>/<account id>/<key>.json`, one file per key, replaced atomically (0600 in 0700 folders). Every
// operation runs at once on the calling (core) thread, so a read never overlaps a write. Never fails: without a
// directory, or for a name it refuses, nothing is written and nothing is found.
class ChatCache {
public:
    static inline const QString threadsKey = QStringLiteral("threads");
    static inline const QString publicKey = QStringLiteral("public");
    static QString messagesKey(const QString& threadId) { return QStringLiteral("thread-") + threadId; }
    static QString joinedKey(const QString& threadId) { return QStringLiteral("joined-") + threadId; }

    // None disables the cache.
    explicit ChatCache(std::optional<QString> directory);

    // The file of the key in the account's folder; none without a directory, or when the account id or the key
    // is empty, holds a path separator or names the current or parent folder: a cache file always lies inside
    // the account's folder.
    std::optional<QString> fileURL(const QString& key, const QString& accountId) const;
    // Stores the bytes as they are; a failure leaves the old file.
    void write(const QByteArray& bytes, const QString& key, const QString& accountId) const;
    // The whole file; none when nothing is stored or it cannot be read.
    std::optional<QByteArray> read(const QString& key, const QString& accountId) const;

private:
    std::optional<QString> m_directory;
};

} // namespace DataLayer

#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <optional>

namespace DesignSystem {

// The downloaded bytes of remote pictures, kept on disk in their own folder (and the most recent in memory)
// and returned whatever their age, so a picture seen once never needs the network again. When the disk part
// outgrows its capacity the least recently used entries go. Safe from any thread; it touches the disk, so
// callers keep it off the main thread.
class ImageURLCache {
public:
    struct Limits {
        qint64 memoryCapacity = 20 * 1024 * 1024;
        qint64 diskCapacity = 300 * 1024 * 1024;
    };

    // Without a folder the cache lives in memory only.
    explicit ImageURLCache(std::optional<QString> folder, Limits limits);
    explicit ImageURLCache(std::optional<QString> folder) : ImageURLCache(std::move(folder), Limits{}) {}

    std::optional<QByteArray> data(const QUrl& url);
    void store(const QUrl& url, const QByteArray& body);

    // Whether a response may be kept: a success that does not forbid storing.
    static bool isStorable(int status, const QByteArray& cacheControl);
    // The entry's file name: the SHA-256 of the URL, in hex.
    static QString fileName(const QUrl& url);

    qint64 diskUsage();
    const std::optional<QString>& folder() const { return m_folder; }

private:
    struct Entry {
        qint64 size = 0;
        qint64 lastUse = 0; // ms since the epoch
    };

    void loadIndexLocked();
    void trimLocked();
    // By value: callers pass keys of the index it erases from.
    void removeLocked(QString name);

    std::optional<QString> m_folder;
    Limits m_limits;
    QMutex m_mutex;
    QCache<QString, QByteArray> m_memory;
    QHash<QString, Entry> m_index;
    qint64 m_diskUsage = 0;
    qint64 m_clock = 0;
    bool m_indexLoaded = false;
};

} // namespace DesignSystem

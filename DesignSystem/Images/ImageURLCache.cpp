/*
 * Keeps downloaded bytes under the SHA-256 hex of their URL. They go into a memory cache weighted
 * by byte count and, when a folder is given, into owner-only files tracked by an index of sizes
 * and use ticks. The index is read lazily on the first disk access, oldest file first, and trimmed
 * to disk capacity by evicting the entry with the smallest tick. Each public method takes the
 * mutex, and the Locked helpers expect it to be held. A running counter orders use, and file
 * modification times carry that order across restarts.
 */
#include "DesignSystem/Images/ImageURLCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace DesignSystem {

namespace {

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Accepts only names store() could have written: 64 lowercase hex characters, the length of a
// SHA-256 hex digest. Other files in the folder are ignored.
bool isEntryName(const QString& name)
{
    if (name.size() != 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

} // namespace

ImageURLCache::ImageURLCache(std::optional<QString> folder, Limits limits)
    : m_folder(std::move(folder)), m_limits(limits)
{
    // A negative memoryCapacity is clamped to 0 rather than handed to QCache.
    m_memory.setMaxCost(std::max<qint64>(0, m_limits.memoryCapacity));
}

bool ImageURLCache::isStorable(int status, const QByteArray& cacheControl)
{
    if (status < 200 || status > 299)
        return false;
    // Matched case-insensitively anywhere in the header, so "No-Store, max-age=60" refuses
    // storing.
    return !cacheControl.toLower().contains("no-store");
}

QString ImageURLCache::fileName(const QUrl& url)
{
    // The percent-encoded form is hashed, so URLs that encode alike share one entry.
    const QByteArray key = url.toEncoded();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
}

std::optional<QByteArray> ImageURLCache::data(const QUrl& url)
{
    const QString name = fileName(url);
    QMutexLocker lock(&m_mutex);
    if (const QByteArray* bytes = m_memory.object(name)) {
        // Memory can hold bytes with no index entry, such as memory-only caches or bodies too
        // large for disk, so the tick is bumped only when indexed.
        if (m_index.contains(name))
            m_index[name].lastUse = ++m_clock;
        return *bytes;
    }
    if (!m_folder)
        return std::nullopt;
    loadIndexLocked();
    if (!m_index.contains(name))
        return std::nullopt;

    QFile file(QDir(*m_folder).filePath(name));
    // An indexed file that can no longer be opened is dropped from the index and from disk.
    if (!file.open(QIODevice::ReadOnly)) {
        removeLocked(name);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    file.close();
    m_index[name].lastUse = ++m_clock;
    // Use order survives a restart through the file's time.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    // Disk hits refill the memory cache, costed by byte count.
    m_memory.insert(name, new QByteArray(bytes), bytes.size());
    return bytes;
}

void ImageURLCache::store(const QUrl& url, const QByteArray& body)
{
    const QString name = fileName(url);
    QMutexLocker lock(&m_mutex);
    // Memory is filled first, so a body too large for disk, or one whose write fails, is still
    // served from memory.
    m_memory.insert(name, new QByteArray(body), body.size());
    // With the default 300 MiB disk capacity, a 301 MiB body stays memory-only.
    if (!m_folder || body.size() > m_limits.diskCapacity)
        return;
    // The index loads before the write; otherwise the folder scan would count the new file and the
    // insert below would count it again.
    loadIndexLocked();
    if (!QDir().mkpath(*m_folder))
        return;
    QFile::setPermissions(*m_folder, ownerOnlyFolder);

    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // previous entry whole.
    QSaveFile file(QDir(*m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(ownerOnlyFile);
    if (file.write(body) != body.size() || !file.commit())
        return;

    // Overwriting subtracts the old size before adding the new one, keeping m_diskUsage equal to
    // the sum of indexed sizes.
    if (const auto existing = m_index.constFind(name); existing != m_index.constEnd())
        m_diskUsage -= existing->size;
    m_index.insert(name, Entry{body.size(), ++m_clock});
    m_diskUsage += body.size();
    trimLocked();
}

qint64 ImageURLCache::diskUsage()
{
    QMutexLocker lock(&m_mutex);
    loadIndexLocked();
    return m_diskUsage;
}

void ImageURLCache::loadIndexLocked()
{
    if (m_indexLoaded || !m_folder)
        return;
    m_indexLoaded = true;
    QDir dir(*m_folder);
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    // Oldest first, so the running clock gives the files their use order.
    for (const QFileInfo& info : files) {
        if (!isEntryName(info.fileName()))
            continue;
        m_index.insert(info.fileName(), Entry{info.size(), ++m_clock});
        m_diskUsage += info.size();
    }
    trimLocked();
}

void ImageURLCache::trimLocked()
{
    // Each pass scans the whole index for the smallest tick, so eviction costs one full scan per
    // entry removed.
    while (m_diskUsage > m_limits.diskCapacity && !m_index.isEmpty()) {
        auto oldest = std::min_element(m_index.constBegin(), m_index.constEnd(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        removeLocked(oldest.key());
    }
}

// Names missing from the index are ignored, so this never deletes a file that is not indexed.
void ImageURLCache::removeLocked(QString name)
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd())
        return;
    m_diskUsage -= found->size;
    m_index.erase(found);
    if (m_folder)
        QFile::remove(QDir(*m_folder).filePath(name));
}

} // namespace DesignSystem

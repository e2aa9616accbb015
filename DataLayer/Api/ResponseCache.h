#pragma once

#include "Platform/Paths.h"
#include "Platform/SecretBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace DataLayer {

// Stored answers, one file per key, named by the lowercase hexadecimal SHA-256 of the key. Entries are sealed
// with the secure store's key (answers may carry access tokens) and bound to their file name; files are 0600 in
// a 0700 folder and replaced atomically. Never reports a failure: an entry that cannot be read is missing, a
// write that fails leaves the old entry. Entries never expire; the system may empty the folder at any time.
class ResponseCache {
public:
    ResponseCache(QString directory, Platform::SecretBox box);

    // "MemeAPI" in the program's Caches folder, which is created when missing. Throws Platform::FileError when
    // the Caches folder cannot be had.
    static std::shared_ptr<ResponseCache> makeDefault(const Platform::Paths& paths, Platform::SecretBox box);

    QString directory() const { return m_directory; }

    std::optional<QByteArray> data(const QString& key) const;
    void store(const QByteArray& bytes, const QString& key);
    void removeAll();

    // The key's file: the 64 hex digits of its SHA-256, directly in the folder.
    QString cacheFileURL(const QString& key) const;

private:
    QString m_directory;
    Platform::SecretBox m_box;
};

// Each byte of a digest as two lowercase hexadecimal digits ("%02x").
QStringList hexPairs(const QByteArray& digest);

} // namespace DataLayer

#pragma once

#include "Domain/Chat/LinkPreview.h"
#include "Support/Date.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace DataLayer {

// Link cards kept between runs: one JSON entry per link ("<key>.json") and, for cards whose picture came as
// bytes, the picture downscaled beside it ("<key>.jpg", or "<key>.png" when it has an alpha channel). Entries
// stay valid for `lifetime` seconds after they were saved. Every failure is silent and reads as no entry; nothing
// is ever removed. Holds no state besides its folder: one key's files are written by one job at a time.
class LinkPreviewDiskCache {
public:
    LinkPreviewDiskCache(QString directory, double lifetime);

    // 32 lowercase hexadecimal digits: the first 16 bytes of the SHA-256 digest of the link's absolute URL text.
    static QString cacheKey(const QUrl& url);

    // The entry while fresh (younger than `lifetime`; an entry from the future counts as fresh). An entry whose
    // picture file is missing, or names anything but one plain file name in the folder, reads as none.
    std::optional<Domain::LinkPreview> preview(const QString& key, Support::Date now) const;
    // Replaces the key's entry; a card whose picture is a local file keeps only that file's name.
    void save(const Domain::LinkPreview& preview, const QString& key, Support::Date now) const;
    // Decodes picture bytes (common raster formats only), turns them upright, shrinks them to at most
    // `maxPixelSize` on the longest side and writes them; the file's address, or none. Blocking: run it off the
    // main thread.
    std::optional<QUrl> storeImage(const QByteArray& bytes, const QString& key, int maxPixelSize) const;

    QString directory() const { return m_directory; }

private:
    QString m_directory;
    double m_lifetime;
};

} // namespace DataLayer

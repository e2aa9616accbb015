/*
 * Keeps link previews as one compact JSON file per key in a directory, with pictures stored beside
 * them as re-encoded JPEG or PNG files. cacheKey turns a link into the file name, and save writes
 * an entry stamped with the caller's time. preview reads an entry back and gives none when it is
 * malformed or at least `lifetime` seconds old. storeImage decodes, shrinks and re-encodes picture
 * bytes and returns a local file URL, which save records by file name only. A failed entry write
 * is swallowed; a failed picture write gives none.
 */
#include "DataLayer/LinkPreviews/LinkPreviewDiskCache.h"

#include "Platform/Files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>

namespace DataLayer {

LinkPreviewDiskCache::LinkPreviewDiskCache(QString directory, double lifetime)
    : m_directory(std::move(directory)), m_lifetime(lifetime)
{
}

QString LinkPreviewDiskCache::cacheKey(const QUrl& url)
{
    // The key is the first 16 bytes of the SHA-256 of the fully encoded URL, as 32 lowercase hex
    // characters, so it is always a plain file name whatever the link holds.
    const QByteArray digest =
        QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(16).toHex());
}

std::optional<Domain::LinkPreview> LinkPreviewDiskCache::preview(const QString& key, Support::Date now) const
{
    const std::optional<QByteArray> bytes = Platform::Files::read(QDir(m_directory).filePath(key + QStringLiteral(".json")));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject entry = document.object();
    const QJsonValue url = entry.value(QStringLiteral("url"));
    const QJsonValue siteName = entry.value(QStringLiteral("siteName"));
    const QJsonValue isVideo = entry.value(QStringLiteral("isVideo"));
    const QJsonValue savedAt = entry.value(QStringLiteral("savedAt"));
    const QJsonValue title = entry.value(QStringLiteral("title"));
    const QJsonValue imageFile = entry.value(QStringLiteral("imageFile"));
    const QJsonValue remoteImageURL = entry.value(QStringLiteral("remoteImageURL"));
    // Accepts a field that is absent, null or a string; only a string sets the matching value.
    const auto optionalText = [](const QJsonValue& value) { return value.isUndefined() || value.isNull() || value.isString(); };
    // Required fields must have their exact JSON types. Any mismatch makes the whole entry a miss
    // rather than a partly filled preview.
    if (!url.isString() || !siteName.isString() || !isVideo.isBool() || !savedAt.isDouble() || !optionalText(title)
        || !optionalText(imageFile) || !optionalText(remoteImageURL))
        return std::nullopt;
    // Example: with a lifetime of 86400, savedAt 1000 and now 87400, the age is exactly 86400, so
    // the entry is already expired. A savedAt later than now gives a negative age and passes.
    if (now.secondsSinceReferenceDate - savedAt.toDouble() >= m_lifetime)
        return std::nullopt;

    Domain::LinkPreview preview;
    preview.url = QUrl(url.toString());
    if (title.isString())
        preview.title = title.toString();
    preview.siteName = siteName.toString();
    preview.isVideo = isVideo.toBool();
    // A local picture file takes precedence when an entry holds both imageFile and remoteImageURL.
    if (imageFile.isString()) {
        // The name comes from a file anyone with access to the folder may have changed: only a plain name of a
        // file in the folder is taken, anything else counts as a missing picture.
        const QString name = imageFile.toString();
        // An unplain name, or a file that is no longer there, makes preview return none for the
        // whole entry.
        if (!Platform::Files::isPlainFileName(name))
            return std::nullopt;
        const QString path = QDir(m_directory).filePath(name);
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        preview.imageURL = QUrl::fromLocalFile(path);
    } else if (remoteImageURL.isString()) {
        preview.imageURL = QUrl(remoteImageURL.toString());
    }
    return preview;
}

void LinkPreviewDiskCache::save(const Domain::LinkPreview& preview, const QString& key, Support::Date now) const
{
    QJsonObject entry;
    // The stored link string is fully encoded, and preview parses it back with QUrl.
    entry.insert(QStringLiteral("url"), preview.url.toString(QUrl::FullyEncoded));
    if (preview.title)
        entry.insert(QStringLiteral("title"), *preview.title);
    entry.insert(QStringLiteral("siteName"), preview.siteName);
    // Only the file name of a local picture is kept, so preview looks it up inside this directory
    // again.
    if (preview.imageURL && preview.imageURL->isLocalFile())
        entry.insert(QStringLiteral("imageFile"), QFileInfo(preview.imageURL->toLocalFile()).fileName());
    else if (preview.imageURL)
        entry.insert(QStringLiteral("remoteImageURL"), preview.imageURL->toString(QUrl::FullyEncoded));
    entry.insert(QStringLiteral("isVideo"), preview.isVideo);
    // savedAt is in the caller's seconds since the reference date; preview compares it with the
    // now it is given.
    entry.insert(QStringLiteral("savedAt"), now.secondsSinceReferenceDate);
    try {
        // Saving under an existing key replaces that entry.
        Platform::Files::writeAtomically(QDir(m_directory).filePath(key + QStringLiteral(".json")),
                                         QJsonDocument(entry).toJson(QJsonDocument::Compact));
    } catch (const Platform::FileError&) {
        // the card is simply not kept
    }
}

std::optional<QUrl> LinkPreviewDiskCache::storeImage(const QByteArray& bytes, const QString& key, int maxPixelSize) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    static const QList<QByteArray> formats{"jpeg", "jpg", "png", "gif", "webp", "bmp"};
    // The format is judged by the QImageReader from the bytes in the buffer; anything outside this
    // list, such as SVG, is refused before decoding.
    if (!formats.contains(reader.format().toLower()))
        return std::nullopt;
    // Auto-transform applies the picture's own orientation data, so the stored copy is upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A maxPixelSize below 1 refuses every picture.
    if (image.isNull() || maxPixelSize < 1)
        return std::nullopt;
    if (image.width() > maxPixelSize || image.height() > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Pictures with alpha are kept as PNG to preserve transparency; the rest become JPEG at
    // quality 80 after conversion to RGB32.
    const bool hasAlpha = image.hasAlphaChannel();
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, hasAlpha ? "png" : "jpeg");
    writer.setQuality(80);
    if (!writer.write(hasAlpha ? image : image.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    // The extension follows the chosen format, so one key can have a .png or a .jpg picture file.
    const QString path = QDir(m_directory).filePath(key + (hasAlpha ? QStringLiteral(".png") : QStringLiteral(".jpg")));
    try {
        Platform::Files::writeAtomically(path, encoded);
    } catch (const Platform::FileError&) {
        return std::nullopt;
    }
    // The returned local file URL is what save later records as imageFile.
    return QUrl::fromLocalFile(path);
}

} // namespace DataLayer

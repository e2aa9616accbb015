/*
 * Validates a local file as a notification attachment and builds it, or throws AttachmentRefused.
 * The error's kind and message name the first check that failed. make runs the metadata checks
 * (local URL, regular file, inside the folder, size) before it opens the file. It then reads the
 * leading bytes and lets the sniffer pick the type.
 */
#include "Herald/Notifications/NotificationAttachment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Herald {

namespace {

QString describe(AttachmentRefused::Kind kind)
{
    switch (kind) {
    case AttachmentRefused::Kind::notLocalFile:
        return QStringLiteral("not a local file");
    case AttachmentRefused::Kind::notRegularFile:
        return QStringLiteral("not a regular file");
    case AttachmentRefused::Kind::outsideFolder:
        return QStringLiteral("outside the attachment folder");
    case AttachmentRefused::Kind::tooLarge:
        return QStringLiteral("too large");
    case AttachmentRefused::Kind::unreadable:
        return QStringLiteral("unreadable");
    case AttachmentRefused::Kind::unsupportedContent:
        return QStringLiteral("not a supported picture or video");
    }
    return {};
}

// Compares canonical paths, so links and ".." in either path cannot place a file outside the
// folder. A folder that does not exist has an empty canonical path and contains nothing.
bool isInside(const QString& canonicalFile, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    // The trailing slash keeps /data/a from accepting /data/ab/x. A folder path that already ends
    // in one, such as the root, is used as it is.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder
                                                                       : canonicalFolder + QLatin1Char('/');
    return canonicalFile.startsWith(prefix);
}

} // namespace

AttachmentRefused::AttachmentRefused(Kind kind, const QString& path)
    : Error(QStringLiteral("Attachment refused (%1): %2").arg(describe(kind), path)), m_kind(kind)
{
}

NotificationAttachment NotificationAttachment::make(const QString& identifier, const QUrl& url,
                                                    const AttachmentRules& rules)
{
    using Kind = AttachmentRefused::Kind;
    if (!url.isLocalFile())
        throw AttachmentRefused(Kind::notLocalFile, url.toString());
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // isSymLink is tested first because isFile follows a link to its target.
    if (info.isSymLink() || !info.isFile())
        throw AttachmentRefused(Kind::notRegularFile, path);
    if (!isInside(info.canonicalFilePath(), rules.folder))
        throw AttachmentRefused(Kind::outsideFolder, path);
    if (info.size() > rules.maximumBytes)
        throw AttachmentRefused(Kind::tooLarge, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AttachmentRefused(Kind::unreadable, path);
    // A file shorter than twelve bytes gives a shorter head, which can still match GIF, PNG or
    // JPEG.
    const QByteArray head = file.read(mediaSniffLength);
    const auto type = sniffMediaType(head);
    if (!type)
        throw AttachmentRefused(Kind::unsupportedContent, path);
    return NotificationAttachment{identifier, url, *type};
}

} // namespace Herald

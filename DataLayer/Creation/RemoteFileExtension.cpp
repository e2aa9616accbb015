/*
 * Takes a file extension from a URL's path and keeps it only when it fits a local file name.
 */
#include "DataLayer/Creation/RemoteFileExtension.h"

namespace DataLayer {

QString pathExtension(const QUrl& url)
{
    // The decoded last path segment, so the query never counts: "a/b.tar.GZ" gives "gz", and a
    // trailing slash gives an empty extension.
    const QString name = url.path(QUrl::FullyDecoded).section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString remoteFileExtension(const QUrl& url, const QString& fallback)
{
    const QString extension = pathExtension(url);
    if (extension.isEmpty() || extension.size() > 10)
        return fallback;
    // Checked after lower-casing, so only ASCII letters and digits pass.
    for (const QChar c : extension) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return fallback;
    }
    return extension;
}

} // namespace DataLayer

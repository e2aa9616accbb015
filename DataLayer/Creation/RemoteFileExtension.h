#pragma once

#include <QString>
#include <QUrl>

namespace DataLayer {

// The text after the last "." of the URL's last path component, lower-cased; empty when there is none.
QString pathExtension(const QUrl& url);

// The lower-cased path extension of a remote address, kept only when it is 1 to 10 characters of [a-z0-9]:
// it becomes part of a local file name, so anything else gives `fallback`.
QString remoteFileExtension(const QUrl& url, const QString& fallback);

} // namespace DataLayer

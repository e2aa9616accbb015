#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain::UrlParts {

// The path's components, percent-decoded one by one, without the empty entries that the root "/" and
// doubled slashes leave. An encoded "/" stays inside its component.
QList<QString> pathComponents(const QUrl& url);

// The value of the first query item with that name: none when no item has the name, the empty text for an
// item without "=" or with an empty value.
std::optional<QString> firstQueryValue(const QUrl& url, QStringView name);

// The extension of the last path component (after its last "."), as written; empty without one.
QString pathExtension(const QUrl& url);

} // namespace Domain::UrlParts

/*
 * Splits a URL into decoded path components, query values and the path extension. It works on the
 * fully encoded text and decodes each piece only after splitting, so encoded separators stay
 * inside their piece.
 */
#include "Domain/App/UrlParts.h"

namespace Domain::UrlParts {

namespace {
QString decoded(QStringView encoded)
{
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}
} // namespace

QList<QString> pathComponents(const QUrl& url)
{
    QList<QString> components;
    // E.g. "/a%2Fb/c" gives "a/b" and "c".
    const QString path = url.path(QUrl::FullyEncoded);
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (!part.isEmpty())
            components.append(decoded(part));
    }
    return components;
}

std::optional<QString> firstQueryValue(const QUrl& url, QStringView name)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.first(equals);
        // Names are compared after decoding, so "a%20b" matches "a b".
        if (decoded(itemName) != name)
            continue;
        return equals < 0 ? QString() : decoded(item.sliced(equals + 1));
    }
    return std::nullopt;
}

QString pathExtension(const QUrl& url)
{
    const QList<QString> components = pathComponents(url);
    if (components.isEmpty())
        return QString();
    const QString& last = components.last();
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot does not start an extension: ".gif" gives empty, "a.gif" gives "gif".
    if (dot <= 0)
        return QString();
    return last.sliced(dot + 1);
}

} // namespace Domain::UrlParts

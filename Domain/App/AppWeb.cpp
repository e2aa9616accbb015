/*
 * Builds the app's share addresses and tells whether a URL points at one of its own hosts, which
 * the constructor stores lowercased.
 */
#include "Domain/App/AppWeb.h"

#include "Support/Text/Trimming.h"

namespace Domain {

AppWeb::AppWeb(QString shareHost, QString webAppHost, QString olderShareHost)
    : m_shareHost(Support::Text::lowercased(shareHost))
    , m_webAppHost(Support::Text::lowercased(webAppHost))
    , m_olderShareHost(Support::Text::lowercased(olderShareHost))
{
}

QString AppWeb::watermark()
{
    return QStringLiteral("Daduzed & Zizid");
}

std::optional<QUrl> AppWeb::memePage(const QString& memeId) const
{
    // StrictMode makes an id with characters a URL cannot hold give an invalid URL, and so none.
    QUrl url(QStringLiteral("https://") + m_shareHost + QStringLiteral("/view/") + memeId, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString AppWeb::chatMemeToken(const QString& memeId) const
{
    return QStringLiteral("http://") + m_olderShareHost + QStringLiteral("/view/") + memeId;
}

bool AppWeb::isOwnLink(const QUrl& url) const
{
    const QString scheme = Support::Text::lowercased(url.scheme());
    if (scheme != u"http" && scheme != u"https")
        return false;
    const QString host = Support::Text::lowercased(url.host());
    if (host.isEmpty())
        return false;
    for (const QString* own : {&m_shareHost, &m_webAppHost, &m_olderShareHost}) {
        // An unset host owns nothing.
        if (own->isEmpty())
            continue;
        // The leading dot keeps a host like "notexample.com" from matching "example.com", while
        // "m.example.com" matches.
        if (host == *own || host.endsWith(u'.' + *own))
            return true;
    }
    return false;
}

} // namespace Domain

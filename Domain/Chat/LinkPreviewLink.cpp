/*
 * Decides whether a chat link gets a preview card and what site name that card shows. Schemes,
 * hosts and extensions are lowercased before any comparison, so letter case in a link never
 * changes the answer. A site name comes from YouTube detection first, then a fixed table of hosts,
 * then the bare host itself.
 */
#include "Domain/Chat/LinkPreviewLink.h"

#include "Domain/App/UrlParts.h"
#include "Domain/Chat/YouTubeVideo.h"
#include "Domain/Feed/KnownSites.h"
#include "Support/Text/Trimming.h"

#include <QList>
#include <QSet>
#include <utility>

namespace Domain::LinkPreviewLink {

namespace {

// A link whose path ends in one of these extensions, in any letter case, counts as a picture file
// and gets no card.
const QSet<QString>& previewPictureExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("gif"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("heic")};
    return extensions;
}

// Host and the name shown for it, in the order they are tried.
const QList<std::pair<QString, QString>>& siteTable()
{
    // Tried in order with `KnownSites::isWithin`; the first host that matches names the site, and
    // several hosts may share one name.
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("x.com"), QStringLiteral("X")},
        {QStringLiteral("twitter.com"), QStringLiteral("X")},
        {QStringLiteral("tiktok.com"), QStringLiteral("TikTok")},
        {QStringLiteral("instagram.com"), QStringLiteral("Instagram")},
        {QStringLiteral("facebook.com"), QStringLiteral("Facebook")},
        {QStringLiteral("fb.watch"), QStringLiteral("Facebook")},
        {QStringLiteral("reddit.com"), QStringLiteral("Reddit")},
        {QStringLiteral("redd.it"), QStringLiteral("Reddit")},
        {QStringLiteral("twitch.tv"), QStringLiteral("Twitch")},
        {QStringLiteral("spotify.com"), QStringLiteral("Spotify")},
        {QStringLiteral("threads.net"), QStringLiteral("Threads")},
        {QStringLiteral("wikipedia.org"), QStringLiteral("Wikipedia")},
    };
    return table;
}

} // namespace

bool isPreviewable(const QUrl& url, const AppWeb& web)
{
    const QString scheme = Support::Text::lowercased(url.scheme());
    if (scheme != u"http" && scheme != u"https")
        return false;
    // A host without a dot, such as "localhost" or an empty host, gets no card.
    if (!Support::Text::lowercased(url.host()).contains(u'.'))
        return false;
    if (previewPictureExtensions().contains(Support::Text::lowercased(UrlParts::pathExtension(url))))
        return false;
    return !web.isOwnLink(url);
}

QString siteName(const QUrl& url)
{
    const QString host = Support::Text::lowercased(url.host());
    // Checked before the table, so any link that `YouTubeVideo::fromUrl` accepts is named
    // "YouTube" whatever its host.
    if (YouTubeVideo::fromUrl(url))
        return QStringLiteral("YouTube");
    for (const auto& [site, name] : siteTable()) {
        if (KnownSites::isWithin(host, site))
            return name;
    }
    for (const QStringView prefix : {u"www.", u"m.", u"mobile."}) {
        if (host.startsWith(prefix))
            return host.sliced(prefix.size());
    }
    return host;
}

} // namespace Domain::LinkPreviewLink

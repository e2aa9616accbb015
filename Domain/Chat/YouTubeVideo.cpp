/*
 * Turns a link into a video by first picking a candidate id from the host and path, then accepting
 * it only if it is exactly 11 letters, digits, '-' or '_'. Short-link hosts give their first path
 * component. The main and privacy domains and their subdomains give the watch page's first "v"
 * query value, or the component after a shorts, embed, live or v keyword. The thumbnail address is
 * built from the id alone, with no request.
 */
#include "Domain/Chat/YouTubeVideo.h"

#include "Domain/App/UrlParts.h"
#include "Domain/Feed/KnownSites.h"
#include "Support/Text/Trimming.h"

#include <algorithm>

namespace Domain {

namespace {

const QString& videoShortHost()
{
    static const QString host = QStringLiteral("youtu.be");
    return host;
}
const QString& videoMainDomain()
{
    static const QString host = QStringLiteral("youtube.com");
    return host;
}
const QString& videoPrivacyDomain()
{
    static const QString host = QStringLiteral("youtube-nocookie.com");
    return host;
}

bool isVideoIdCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u'_';
}

bool isVideoId(const QString& candidate)
{
    // A candidate of 10 or 12 characters fails here, as does one holding any other character such
    // as '.' or '%'.
    return candidate.size() == 11 && std::all_of(candidate.begin(), candidate.end(), isVideoIdCharacter);
}

std::optional<QString> videoCandidate(const QUrl& url)
{
    // Lowercased so that a host written "YouTu.Be" still matches. A link without a host, such as a
    // relative one, gives none.
    const QString host = Support::Text::lowercased(url.host());
    if (host.isEmpty())
        return std::nullopt;
    const QList<QString> parts = UrlParts::pathComponents(url);
    if (host == videoShortHost() || host == QStringLiteral("www.") + videoShortHost()) {
        if (parts.isEmpty())
            return std::nullopt;
        // Any later components and the query are ignored on the short host.
        return parts.first();
    }
    // The embedding domain must be the host or a parent of it: a plain suffix test would take
    // "evil-<domain>" for the video site.
    if (!KnownSites::isWithin(host, videoMainDomain()) && !KnownSites::isWithin(host, videoPrivacyDomain()))
        return std::nullopt;
    if (parts.isEmpty())
        return std::nullopt;
    // Compared as exact text, so "Watch" matches neither this nor a keyword.
    if (parts.first() == u"watch") {
        const std::optional<QString> value = UrlParts::firstQueryValue(url, u"v");
        // An empty value stops here; a non-empty but malformed one is rejected later by isVideoId.
        if (!value || value->isEmpty())
            return std::nullopt;
        return value;
    }
    static const QStringList keywords{QStringLiteral("shorts"), QStringLiteral("embed"), QStringLiteral("live"),
                                      QStringLiteral("v")};
    // A bare keyword page such as "/embed" has no following component and gives none.
    if (keywords.contains(parts.first()) && parts.size() > 1)
        return parts[1];
    return std::nullopt;
}

} // namespace

std::optional<YouTubeVideo> YouTubeVideo::fromUrl(const QUrl& url)
{
    const std::optional<QString> candidate = videoCandidate(url);
    if (!candidate || !isVideoId(*candidate))
        return std::nullopt;
    return YouTubeVideo{*candidate};
}

QUrl YouTubeVideo::thumbnailURL() const
{
    return QUrl(QStringLiteral("https://i.ytimg.com/vi/") + id + QStringLiteral("/hqdefault.jpg"));
}

} // namespace Domain

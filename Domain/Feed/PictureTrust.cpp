/*
 * Decides, from a picture's source, its sender and the user's switch, whether the picture stays
 * blurred, and whether a link asks before it opens. source classifies an address; waits and
 * asksBeforeOpening both end in isTrusted.
 */
#include "Domain/Feed/PictureTrust.h"

#include "Support/Text/Trimming.h"

namespace Domain::PictureTrust {

bool isTrusted(const std::optional<QString>& sender, const QSet<QString>& trusted)
{
    return sender && !sender->isEmpty() && trusted.contains(*sender);
}

bool waits(const Source& source, const std::optional<QString>& sender, const QSet<QString>& trusted, bool enabled,
           const KnownSites& sites)
{
    // With the switch off, nothing waits, whatever the source.
    if (!enabled)
        return false;
    const QUrl* address = nullptr;
    if (const auto* web = std::get_if<WebPicture>(&source))
        address = &web->url;
    else if (const auto* preview = std::get_if<LinkPreview>(&source))
        address = &preview->url;
    // Web pictures and link previews outside the known sites wait even from a trusted sender;
    // other sources depend only on trust.
    if (address && !sites.contains(*address))
        return true;
    return !isTrusted(sender, trusted);
}

Source source(const QUrl& picture, bool inComment, const KnownSites& sites)
{
    const QString host = Support::Text::lowercased(picture.host(QUrl::FullyEncoded));
    const bool own = KnownSites::isWithin(host, sites.gifSiteHost()) || KnownSites::isWithin(host, sites.apiServerHost())
                     || sites.isOwnBucket(picture);
    if (!own)
        return WebPicture{picture};
    if (inComment)
        return CommentPicture{};
    return ChatPhoto{};
}

bool asksBeforeOpening(const QUrl& link, const std::optional<QString>& sender, const QSet<QString>& trusted,
                       bool enabled, const AppWeb& web)
{
    if (!enabled)
        return false;
    const QString scheme = Support::Text::lowercased(link.scheme());
    // Only http and https are asked about; a mailto link, for example, opens without asking.
    if (scheme != u"http" && scheme != u"https")
        return false;
    if (web.isOwnLink(link))
        return false;
    return !isTrusted(sender, trusted);
}

} // namespace Domain::PictureTrust

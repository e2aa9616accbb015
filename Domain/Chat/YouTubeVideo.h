#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// A video of the video site, held by its 11-character id.
struct YouTubeVideo {
    QString id;

    // The video a link points to: a short link, a watch page, or a shorts, embed, live or v page of the site
    // (the privacy-enhanced embedding domain included). None for any other link.
    static std::optional<YouTubeVideo> fromUrl(const QUrl& url);
    // The video's large thumbnail on the site's thumbnail host.
    QUrl thumbnailURL() const;

    bool operator==(const YouTubeVideo&) const = default;
};

} // namespace Domain

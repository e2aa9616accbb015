#pragma once

#include "Domain/App/AppWeb.h"
#include "Domain/Feed/KnownSites.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// Whether a picture from a stranger waits behind a blur until tapped, and whether a web link asks before it
// opens. Pure rules; the picture gate gathers the sender, the trusted ids and the user's switch.
namespace PictureTrust {

struct ChatPhoto {
    bool operator==(const ChatPhoto&) const = default;
};
struct CommentPicture {
    bool operator==(const CommentPicture&) const = default;
};
struct SharedMeme {
    bool operator==(const SharedMeme&) const = default;
};
struct WebPicture {
    QUrl url;
    bool operator==(const WebPicture&) const = default;
};
// The preview picture of a link, with the link's address.
struct LinkPreview {
    QUrl url;
    bool operator==(const LinkPreview&) const = default;
};
using Source = std::variant<ChatPhoto, CommentPicture, SharedMeme, WebPicture, LinkPreview>;

// A sender is trusted only with a present, non-empty id in the trusted set.
bool isTrusted(const std::optional<QString>& sender, const QSet<QString>& trusted);
// True when the picture must stay blurred until tapped. Pictures from outside the known sites always wait.
bool waits(const Source& source, const std::optional<QString>& sender, const QSet<QString>& trusted, bool enabled,
           const KnownSites& sites);
// An own picture (API server, GIF site, own buckets) is a comment picture or a chat photo; anything else is
// a web picture.
Source source(const QUrl& picture, bool inComment, const KnownSites& sites);
// True when opening an http(s) link that is not one of the app's own must first be confirmed.
bool asksBeforeOpening(const QUrl& link, const std::optional<QString>& sender, const QSet<QString>& trusted,
                       bool enabled, const AppWeb& web);

} // namespace PictureTrust

} // namespace Domain

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace DataLayer {

// What the head of a web page says about it for a link card. Pages come from anyone: they are read with an
// HTML parser as data, never run, and nothing they name is fetched here.
struct LinkPageHead {
    // "og:title", else "twitter:title", else the <title> text; blank values count as absent.
    std::optional<QString> title;
    // "og:image", else "twitter:image", resolved against the page; http and https addresses only.
    std::optional<QUrl> imageURL;
    // The page names a video ("og:video", "twitter:player", or an "og:type" of video).
    bool isVideo = false;

    bool operator==(const LinkPageHead&) const = default;

    // Reads the first bytes of a page (whole or cut anywhere), up to its 4000th tag: the parser slows down
    // sharply on deeply nested tags, and no head holds that many. The charset comes from a byte order mark,
    // else the Content-Type header, else a <meta> charset in the page's first 1024 bytes, else UTF-8 when the
    // bytes are valid UTF-8, else windows-1252; bytes a charset cannot decode become U+FFFD. Never fails.
    static LinkPageHead read(const QByteArray& bytes, const std::optional<QByteArray>& contentType, const QUrl& pageURL);
};

// The page's text in the charset `read` settles on.
QString decodedPageText(const QByteArray& bytes, const std::optional<QByteArray>& contentType);

// Whether a Content-Type names an HTML page (text/html or application/xhtml+xml, any parameters).
bool isHtmlContentType(const std::optional<QByteArray>& contentType);

// A watcher of a page's body pieces as they arrive: true once "</head" has come (in any letter case, also
// when split across pieces), so reading can stop there.
std::function<bool(QByteArrayView)> headEndWatcher();

} // namespace DataLayer

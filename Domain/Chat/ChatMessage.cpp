/*
 * Finds the first http(s) link in a chat message's text whose path ends in a picture extension,
 * and derives from it the picture address, the text around it, whether the message is a sticker,
 * and which link gets a preview card. Each accessor splits the text anew with CommentText::runs;
 * nothing is cached between calls. A sticker is recognized by the "sticker" fragment that
 * stickerLink writes, or by a "stickers" path folder.
 */
#include "Domain/Chat/ChatMessage.h"

#include "Domain/App/UrlParts.h"
#include "Domain/Chat/LinkPreviewLink.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Domain {

namespace {

// The link's parsed URL and its text as written in the message, which textWithout removes
// verbatim.
struct PictureLink {
    QUrl url;
    QString written;
};

// Compared against the lowercased path extension, so "PNG" and "png" both match; a path without
// one of these extensions holds no picture.
const QSet<QString>& chatPictureExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("webp")};
    return extensions;
}

// Links to the app's own memes never end in a picture extension, so which hosts are the app's does not change
// the answer: the text is split without them.
std::optional<PictureLink> chatPictureLink(const QString& text)
{
    for (const CommentText::Run& run : CommentText::runs(text, AppWeb())) {
        const auto* link = std::get_if<CommentText::Link>(&run.value);
        if (!link)
            continue;
        // A plain prefix test on the scheme as the URL holds it: http and https pass, ftp does not.
        if (!link->url.scheme().startsWith(u"http"))
            continue;
        const QString extension = Support::Text::lowercased(UrlParts::pathExtension(link->url));
        if (chatPictureExtensions().contains(extension))
            return PictureLink{link->url, link->text};
    }
    return std::nullopt;
}

QString textWithout(const QString& text, const PictureLink& picture)
{
    QString result = text;
    // Removal is skipped for an empty written form; the result is still trimmed.
    if (!picture.written.isEmpty())
        result.remove(picture.written, Qt::CaseSensitive);
    return Support::Text::trimmedWhitespaceAndNewlines(result);
}

} // namespace

std::optional<QUrl> ChatMessage::pictureURL() const
{
    if (const auto picture = chatPictureLink(text))
        return picture->url;
    return std::nullopt;
}

QString ChatMessage::textAroundPicture() const
{
    const auto picture = chatPictureLink(text);
    return picture ? textWithout(text, *picture) : text;
}

bool ChatMessage::isSticker() const
{
    if (meme)
        return false;
    const auto picture = chatPictureLink(text);
    // Any text left beside the picture makes it an ordinary photo message: "look" followed by a
    // picture link is no sticker.
    if (!picture || !textWithout(text, *picture).isEmpty())
        return false;
    return picture->url.fragment() == u"sticker" || UrlParts::pathComponents(picture->url).contains(u"stickers");
}

std::optional<QUrl> ChatMessage::previewURL(const AppWeb& web) const
{
    if (isFromBot() || meme || isSticker())
        return std::nullopt;
    for (const CommentText::Run& run : CommentText::runs(text, web)) {
        const auto* link = std::get_if<CommentText::Link>(&run.value);
        if (link && LinkPreviewLink::isPreviewable(link->url, web))
            return link->url;
    }
    return std::nullopt;
}

QUrl ChatMessage::stickerLink(const QUrl& url)
{
    if (url.fragment() == u"sticker")
        return url;
    // An invalid address is returned as given rather than marked, and so is one that marking would
    // make invalid.
    if (!url.isValid())
        return url;
    QUrl marked = url;
    marked.setFragment(QStringLiteral("sticker"));
    return marked.isValid() ? marked : url;
}

} // namespace Domain

/*
 * Parses links to a meme, from the app's own scheme or its own web pages, into a CommentLink. It
 * also writes a link back in the app-scheme form and hashes it for sets and hash maps. `fromUrl`
 * finds a meme id by path, checks it is numeric through ICU's numeric type, then reads an optional
 * comment id.
 */
#include "Domain/Feed/Comments/CommentLink.h"

#include "Domain/App/UrlParts.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/Trimming.h"

#include <QHash>
#include <unicode/uchar.h>

namespace Domain {

namespace {

// Every scalar has a Unicode numeric type ("42", "٤٢", "½" qualify; letters and marks do not).
bool isAllNumbers(QStringView text)
{
    // Empty text has no numeric scalars, so it is rejected here.
    if (text.isEmpty())
        return false;
    Support::Text::ScalarIterator it(text);
    while (it.hasNext()) {
        // Scalars are tested, not UTF-16 units, so a number character outside the basic plane is
        // checked as one character.
        if (u_getIntPropertyValue(UChar32(it.next()), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
    }
    return true;
}

} // namespace

std::optional<CommentLink> CommentLink::fromUrl(const QUrl& url, const AppWeb& web)
{
    if (!url.isValid())
        return std::nullopt;
    const QList<QString> components = UrlParts::pathComponents(url);
    // Scheme and host compare case-insensitively, while path components keep their case.
    const QString scheme = Support::Text::lowercased(url.scheme());
    const QString host = Support::Text::lowercased(url.host());

    std::optional<QString> memeId;
    // Here the host names the target, so the first path component is the id: a path "/42" gives
    // "42".
    if (scheme == u"daduzed" && host == u"meme") {
        if (components.isEmpty())
            return std::nullopt;
        memeId = components.first();
    } else if (web.isOwnLink(url)) {
        if (components.isEmpty())
            return std::nullopt;
        if (components.first() == u"view") {
            if (components.size() < 2)
                return std::nullopt;
            memeId = components.at(1);
        } else if (components.first() == u"show.php") {
            memeId = UrlParts::firstQueryValue(url, u"id");
        }
    }
    // Own pages with another first component and links from elsewhere also end here with none.
    if (!memeId || !isAllNumbers(*memeId))
        return std::nullopt;

    std::optional<QString> commentId = UrlParts::firstQueryValue(url, u"comment");
    // An empty "comment=" item is treated the same as no comment.
    if (commentId && commentId->isEmpty())
        commentId.reset();
    return CommentLink{*memeId, commentId, false};
}

QUrl CommentLink::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("daduzed"));
    url.setHost(QStringLiteral("meme"));
    url.setPath(u'/' + memeId);
    if (commentId)
        url.setQuery(QStringLiteral("comment=") + QString::fromUtf8(QUrl::toPercentEncoding(*commentId)));
    return url;
}

size_t qHash(const CommentLink& link, size_t seed)
{
    // has_value is hashed besides the text, so no comment and an empty comment id hash apart, just
    // as operator== tells them apart.
    return qHashMulti(seed, link.memeId, link.commentId.value_or(QString()), link.commentId.has_value(),
                      link.showsComments);
}

} // namespace Domain

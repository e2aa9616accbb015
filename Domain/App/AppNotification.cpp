/*
 * Derives what a notification row shows, how rows group and where a row leads. displayText
 * shortens picture and GIF links, and leadingName takes the acting user's name from that shortened
 * text. subject builds a grouping key from the kind and ids, and destination hands the kind and
 * ids to DeepLink. qHash mixes every field, so rows equal under operator== hash alike.
 */
#include "Domain/App/AppNotification.h"

#include "Domain/App/UrlParts.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Localization.h"
#include "Support/Text/LinkScanner.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QHash>

namespace Domain {

QString AppNotification::displayText() const
{
    const auto links = Support::Text::LinkScanner::scan(text);
    QString result = text;
    // Links are replaced from last to first, so a replacement of a different length never shifts
    // the locations of links still to be handled.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        // A link reaching past the end of the text is left as it is.
        if (it->location + it->length > result.size())
            continue;
        // Lowercased, so "PNG" matches like "png"; links of any other kind stay as written.
        const QString extension = Support::Text::lowercased(UrlParts::pathExtension(it->url));
        const QString host = it->url.host(QUrl::FullyEncoded);
        if (extension == u"gif" || host.contains(u"giphy")) {
            result.replace(it->location, it->length, Support::Localization::text("\U0001F39E\uFE0F GIF"));
        } else if (extension == u"jpg" || extension == u"jpeg" || extension == u"png" || extension == u"webp"
                   || extension == u"heic") {
            result.replace(it->location, it->length, Support::Localization::text("\U0001F4F7 photo"));
        }
    }
    return result;
}

std::optional<QString> AppNotification::leadingName() const
{
    using K = NotificationKind;
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case K::comment:
    case K::vote:
    case K::commentOnYours:
    case K::newMeme:
    case K::mention:
    case K::commentLike:
    case K::commentReply:
        break;
    default:
        return std::nullopt;
    }
    const QString shown = displayText();
    // The word ends before the first white-space scalar, or at the end of the text when there is
    // none, so "anna liked your meme" gives "anna".
    qsizetype end = 0;
    Support::Text::ScalarIterator it(shown);
    while (it.hasNext()) {
        const qsizetype before = it.index();
        if (Support::Text::isWhiteSpace(it.next())) {
            end = before;
            break;
        }
        end = it.index();
    }
    const QStringView word = QStringView(shown).first(end);
    if (word.isEmpty() || word.startsWith(u'@'))
        return std::nullopt;
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(word);
    // The boundaries delimit boundaries.size() - 1 graphemes, and a word of more than 30 is not
    // taken for a name.
    if (boundaries.size() - 1 > 30)
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        if (!CommentText::isNameCharacter(word.sliced(boundaries[i], boundaries[i + 1] - boundaries[i])))
            return std::nullopt;
    }
    return word.toString();
}

std::optional<QString> AppNotification::subject() const
{
    using K = NotificationKind;
    if (!kind)
        return std::nullopt;
    const auto with = [this](const char* prefix) -> std::optional<QString> {
        if (!contentId)
            return std::nullopt;
        return QString::fromLatin1(prefix) + *contentId;
    };
    switch (*kind) {
    case K::comment:
    case K::vote:
    case K::popular:
    case K::commentOnYours:
    case K::mention:
    case K::featuredMeme:
    case K::awarded:
        return with("meme:");
    case K::newMeme:
        // A known meme id groups a new meme with the other rows about that meme, even when its
        // contentId differs.
        if (memeId)
            return memeSubject(*memeId);
        return with("meme:");
    case K::newFollower:
        return with("account:");
    case K::hashtag:
        return with("tag:");
    case K::newMessage:
    case K::chatMention:
        return with("chat:");
    case K::commentLike:
    case K::commentReply:
        return with("comment:");
    case K::newTemplate:
    case K::achievement:
    case K::featured:
    case K::pranked:
    case K::unpranked:
    case K::roleGranted:
        if (!contentId)
            return std::nullopt;
        // These kinds share no prefix: the kind's integer raw value keys them, so each kind groups
        // only with itself.
        return QString::number(rawValue(*kind)) + u':' + *contentId;
    }
    return std::nullopt;
}

std::optional<DeepLink> AppNotification::destination() const
{
    if (!kind)
        return std::nullopt;
    // Only a comment-like row passes its contentId on as the comment id.
    const std::optional<QString> commentId = *kind == NotificationKind::commentLike ? contentId : std::nullopt;
    return DeepLink::forKind(*kind, contentId, memeId, commentId, text);
}

QString AppNotification::memeSubject(const QString& memeId)
{
    return QStringLiteral("meme:") + memeId;
}

size_t qHash(const AppNotification& n, size_t seed)
{
    // contentId, memeId and createdAt add whether they are present, so an absent id and an empty
    // one hash apart; an absent kind or date counts as -1.
    return qHashMulti(seed, n.id, n.kind ? rawValue(*n.kind) : -1, n.text, n.contentId.value_or(QString()),
                      n.contentId.has_value(), n.memeId.value_or(QString()), n.memeId.has_value(),
                      n.previewURL.value_or(QUrl()), n.createdAt ? n.createdAt->secondsSinceReferenceDate : -1.0,
                      n.createdAt.has_value(), n.isRead);
}

} // namespace Domain

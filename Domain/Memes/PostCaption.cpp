/*
 * Applies the post-caption rules. typing first looks for a mention being typed and then for a
 * hashtag that starts at the last standalone "#". completing cuts the caption at that marker and
 * appends the completion. tagsToSend drops picked tags whose keys already appear as ASCII hashtags
 * in the caption, or that repeat a tag already kept.
 */
#include "Domain/Memes/PostCaption.h"

#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QRegularExpression>
#include <QSet>

namespace Domain::PostCaption {

namespace {
// The UTF-16 offset of the last grapheme that is the marker alone, so that a marker that combines with a
// following mark or forms a keycap is no marker.
std::optional<qsizetype> captionLastMarker(QStringView text, QChar marker)
{
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(text);
    // Walks the graphemes from the last one back; only a grapheme exactly one UTF-16 unit long can
    // be a bare marker, so a keycap built on "#" is skipped.
    for (qsizetype i = boundaries.size() - 2; i >= 0; --i) {
        if (boundaries[i + 1] - boundaries[i] == 1 && text[boundaries[i]] == marker)
            return boundaries[i];
    }
    return std::nullopt;
}

bool isCaptionTagCharacter(QStringView grapheme)
{
    // The underscore counts; otherwise the grapheme's first scalar decides, so a letter carrying
    // combining marks still counts.
    if (grapheme == u"_")
        return true;
    const char32_t first = Support::Text::ScalarIterator(grapheme).next();
    return Support::Text::isLetter(first) || Support::Text::isNumber(first);
}

std::optional<QString> captionTagBeingTyped(QStringView caption)
{
    const auto sign = captionLastMarker(caption, u'#');
    if (!sign)
        return std::nullopt;
    // The "#" must start the caption or follow whitespace: "hi #cat" is typing "cat", while "a#b"
    // is typing nothing.
    if (*sign > 0) {
        Support::Text::ScalarIterator before(caption, *sign);
        if (!Support::Text::isWhiteSpace(before.previous()))
            return std::nullopt;
    }
    const QStringView rest = caption.sliced(*sign + 1);
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(rest);
    // Every grapheme after the sign must be a tag character, so "#cat dog" is not a tag being
    // typed; a bare "#" at the end gives an empty tag.
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        if (!isCaptionTagCharacter(rest.sliced(boundaries[i], boundaries[i + 1] - boundaries[i])))
            return std::nullopt;
    }
    return rest.toString();
}

const QRegularExpression& captionHashtagPattern()
{
    // ASCII letters and digits only, so a hashtag like "#café" counts here only up to "caf".
    static const QRegularExpression pattern(QStringLiteral("#([A-Za-z0-9]+)"));
    return pattern;
}
} // namespace

QString limited(QStringView text)
{
    return Support::Text::clippedToGraphemes(text, maximumLength);
}

std::optional<Typing> typing(QStringView caption)
{
    // A mention takes precedence over a hashtag.
    if (auto mention = CommentText::mentionBeingTyped(caption))
        return Typing::mention(std::move(*mention));
    if (auto tag = captionTagBeingTyped(caption))
        return Typing::tag(std::move(*tag));
    return std::nullopt;
}

QString completing(const QString& completion, QStringView caption)
{
    const auto typed = typing(caption);
    if (!typed)
        return caption.toString();
    const QChar marker = typed->kind == Typing::Kind::tag ? u'#' : u'@';
    const qsizetype sign = *captionLastMarker(caption, marker);
    // Trailing text is replaced: "hi #ca" completed with "cats" becomes "hi #cats ", then clipped
    // to the maximum length.
    return limited(caption.first(sign).toString() + marker + completion + u' ');
}

QList<MemeTag> tagsToSend(const QList<MemeTag>& picked, QStringView caption)
{
    QSet<QString> present;
    auto matches = captionHashtagPattern().globalMatch(caption.toString());
    while (matches.hasNext())
        present.insert(matches.next().captured(1).toLower());
    QList<MemeTag> kept;
    for (const MemeTag& tag : picked) {
        // Only one leading "#" is dropped: "#Cats" has the key "cats", while "##x" has the key
        // "#x".
        const QStringView text = tag.text.startsWith(u'#') ? QStringView(tag.text).sliced(1) : QStringView(tag.text);
        const QString key = Support::Text::lowercased(text);
        // Skips keys already in the caption or already kept: caption "#cats" with picked Cats,
        // #dogs, Dogs sends only #dogs.
        if (present.contains(key))
            continue;
        present.insert(key);
        kept.append(tag);
    }
    return kept;
}

} // namespace Domain::PostCaption

namespace Domain {

size_t qHash(const PostCaption::Typing& typing, size_t seed)
{
    // Hashes both fields that operator== compares, so equal values hash alike.
    return qHashMulti(seed, int(typing.kind), typing.text);
}

} // namespace Domain

/*
 * Splits comment text into runs and answers questions about them. Links from LinkScanner are taken
 * first and become Meme or Link runs, depending on CommentLink::fromUrl. Mention and hashtag regex
 * matches are then added only where they lie outside every link. Everything found is sorted by
 * start, any item starting inside one already taken is dropped, and the gaps are filled with Plain
 * runs. mentionedUsernames, tags, mentionRanges, firstMention and firstTag all reuse this split
 * with a default AppWeb. The attachment, removal, emoji-only and mention-completion helpers work
 * on the raw text instead.
 */
#include "Domain/Feed/Comments/CommentText.h"

#include "Domain/App/UrlParts.h"
#include "Support/Text/LinkScanner.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QHash>
#include <QSet>
#include <unicode/regex.h>

#include <algorithm>
#include <memory>

namespace Domain::CommentText {

namespace {

using Support::Text::LinkScanner;

// Compiled once; a pattern is shared read-only and each call makes its own matcher.
const icu::RegexPattern* compile(const char16_t* source)
{
    // ICU calls return at once if the status already holds a failure, so it must start at
    // U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    icu::RegexPattern* pattern = icu::RegexPattern::compile(icu::UnicodeString(source), 0, parseError, status);
    // The patterns are fixed literals, so a compile failure is a programming error rather than bad
    // input, and the process is stopped.
    if (U_FAILURE(status))
        qFatal("CommentText: a built-in pattern does not compile");
    return pattern;
}

const icu::RegexPattern& mentionPattern()
{
    // Matches "@" not preceded by a word character or another "@", then word characters, dots or
    // hyphens. So "a@b" and the second sign of "@@x" are not mentions. The static is initialised
    // once, even with concurrent first calls.
    static const icu::RegexPattern* pattern = compile(u"(?<![\\w@])@([\\w.\\-]+)");
    return *pattern;
}

const icu::RegexPattern& hashtagPattern()
{
    // "#" must not follow a word character, "#" or "&". The lookahead demands at least one letter
    // in the name, so "#123" is no tag but "#1a" is.
    static const icu::RegexPattern* pattern = compile(u"(?<![\\w#&])#((?=[\\p{N}_]*\\p{L})[\\p{L}\\p{N}_]+)");
    return *pattern;
}

// A half-open span [location, end) in UTF-16 units; {0,5} and {5,2} touch but do not intersect.
struct Range {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool intersects(const Range& other) const { return location < other.end() && other.location < end(); }
};

// A candidate run together with the span of input it replaces.
struct Found {
    Range range;
    Run run;
};

enum class NameKind { mention, tag };

// Adds the pattern's matches that lie outside every link, names cut of trailing full stops. Matches come in
// text order and the links are sorted and never overlap, so one cursor over the links finds the only link a
// match can meet: the first that ends after the match starts.
void addNames(QStringView text, const icu::RegexPattern& pattern, NameKind kind, const QList<Range>& links,
              QList<Found>& found)
{
    qsizetype nextLink = 0;
    // The false flag makes a read-only alias of the view's buffer, so the text must outlive the
    // matcher. ICU indexes are UTF-16 units, the same as QStringView's.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        return;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const qsizetype whole = matcher->start(status);
        const qsizetype nameStart = matcher->start(1, status);
        // Group 1 is the name without its sign.
        qsizetype nameLength = matcher->end(1, status) - nameStart;
        if (U_FAILURE(status) || nameLength < 1)
            continue;
        // "@bob." keeps "bob" and leaves the full stop to the following Plain run; "@..." trims to
        // nothing and is skipped.
        while (nameLength > 0 && text[nameStart + nameLength - 1] == u'.')
            --nameLength;
        if (nameLength == 0)
            continue;
        // Starts at the sign (group 0) and spans the sign plus the trimmed name, so the trimmed
        // dots stay outside the run.
        const Range range{whole, nameLength + 1};
        // Links ending at or before this match can meet no later match either, so the cursor never
        // moves back.
        while (nextLink < links.size() && links[nextLink].end() <= range.location)
            ++nextLink;
        // Drops names inside a link, such as a "#fragment" or an "@" in a URL.
        if (nextLink < links.size() && links[nextLink].intersects(range))
            continue;
        const QString name = text.sliced(nameStart, nameLength).toString();
        found.append({range, kind == NameKind::mention ? Run{Mention{name}} : Run{Tag{name}}});
    }
}

QList<Run> computeRuns(QStringView text, const AppWeb& web)
{
    if (text.isEmpty())
        return {};
    QList<Found> found;
    QList<Range> links;
    // Every detected link becomes a run, and its span is recorded so that addNames can exclude
    // names inside it.
    for (const LinkScanner::Match& match : LinkScanner::scan(text)) {
        const Range range{match.location, match.length};
        const QString written = text.sliced(match.location, match.length).toString();
        if (const auto memeLink = CommentLink::fromUrl(match.url, web))
            found.append({range, Run{Meme{*memeLink, written}}});
        else
            found.append({range, Run{Link{match.url, written}}});
        links.append(range);
    }
    addNames(text, mentionPattern(), NameKind::mention, links, found);
    addNames(text, hashtagPattern(), NameKind::tag, links, found);
    // Stable, so items with equal starts keep the order they were added: links, then mentions,
    // then tags.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.range.location < b.range.location; });

    QList<Run> result;
    qsizetype cursor = 0;
    for (const Found& item : found) {
        // The first-starting item wins; a later one that overlaps it is dropped whole.
        if (item.range.location < cursor)
            continue; // starts inside an item already taken
        // The gap before the item becomes a Plain run.
        if (cursor < item.range.location)
            result.append(Run{Plain{text.sliced(cursor, item.range.location - cursor).toString()}});
        result.append(item.run);
        cursor = item.range.end();
    }
    // Example: "hi @bob." gives Plain "hi ", Mention "bob" over [3,7) and Plain ".", whose texts
    // join back to the input.
    if (cursor < text.size())
        result.append(Run{Plain{text.sliced(cursor).toString()}});
    return result;
}

// Mentions and tags do not depend on which links are the app's own.
QList<Run> runsWithoutOwnHosts(QStringView text)
{
    // A default AppWeb only changes how links are classed, never where mentions and tags fall.
    return computeRuns(text, AppWeb());
}

} // namespace

QString Run::text() const
{
    // Meme and Link both land in the last branch, since each keeps its characters as written in
    // `text`.
    return std::visit(
        [](const auto& run) -> QString {
            using T = std::decay_t<decltype(run)>;
            if constexpr (std::is_same_v<T, Plain>)
                return run.text;
            else if constexpr (std::is_same_v<T, Mention>)
                return u'@' + run.username;
            else if constexpr (std::is_same_v<T, Tag>)
                return u'#' + run.tag;
            else
                return run.text;
        },
        value);
}

QList<Run> runs(QStringView text, const AppWeb& web)
{
    return computeRuns(text, web);
}

QList<QString> mentionedUsernames(QStringView text)
{
    QList<QString> names;
    // "@Bob @bob" yields only "Bob", the first spelling met.
    QSet<QString> known; // case-folded, as a case-insensitive comparison folds
    for (const Run& run : runsWithoutOwnHosts(text)) {
        const auto* mention = std::get_if<Mention>(&run.value);
        if (!mention)
            continue;
        const QString folded = mention->username.toCaseFolded();
        if (known.contains(folded))
            continue;
        known.insert(folded);
        names.append(mention->username);
    }
    return names;
}

QList<QString> tags(QStringView text)
{
    QList<QString> result;
    for (const Run& run : runsWithoutOwnHosts(text)) {
        if (const auto* tag = std::get_if<Tag>(&run.value))
            result.append(Support::Text::lowercased(tag->tag));
    }
    return result;
}

QList<MentionRange> mentionRanges(QStringView text)
{
    QList<MentionRange> ranges;
    // Counts scalars, not UTF-16 units. Because the run texts join back to the input, the running
    // sum is the mention's scalar offset. Example: "😀 @ann" gives Plain "😀 " of two scalars, so
    // the range is {2, 4}.
    qint64 offset = 0;
    for (const Run& run : runsWithoutOwnHosts(text)) {
        const qint64 length = Support::Text::scalarCount(run.text());
        if (std::holds_alternative<Mention>(run.value))
            ranges.append({offset, length});
        offset += length;
    }
    return ranges;
}

std::optional<QString> firstMention(QStringView text)
{
    for (const Run& run : runsWithoutOwnHosts(text)) {
        if (const auto* mention = std::get_if<Mention>(&run.value))
            return mention->username;
    }
    return std::nullopt;
}

std::optional<QString> firstTag(QStringView text)
{
    for (const Run& run : runsWithoutOwnHosts(text)) {
        if (const auto* tag = std::get_if<Tag>(&run.value))
            return tag->tag;
    }
    return std::nullopt;
}

std::optional<QUrl> attachment(QStringView text)
{
    // Reads the links straight from the scanner, so a meme link with a picture extension also
    // counts.
    for (const LinkScanner::Match& match : LinkScanner::scan(text)) {
        const QString extension = Support::Text::lowercased(UrlParts::pathExtension(match.url));
        if (extension == u"gif" || extension == u"jpg" || extension == u"jpeg" || extension == u"png")
            return match.url;
    }
    return std::nullopt;
}

QString removing(const QUrl& url, QStringView text)
{
    QString result = text.toString();
    // Only occurrences spelled exactly as QUrl::toString renders the URL are removed; an empty
    // rendering removes nothing and the text is only trimmed.
    const QString written = url.toString();
    if (!written.isEmpty())
        result.remove(written, Qt::CaseSensitive);
    return Support::Text::trimmedWhitespaceAndNewlines(result);
}

bool isEmojiOnly(QStringView text)
{
    QString compact;
    compact.reserve(text.size());
    Support::Text::ScalarIterator it(text);
    // White-space scalars are dropped first, so "😀 😀" is judged as "😀😀".
    while (it.hasNext()) {
        const qsizetype start = it.index();
        if (!Support::Text::isWhiteSpace(it.next()))
            compact.append(text.sliced(start, it.index() - start));
    }
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(compact);
    // Boundaries include both ends, so n graphemes give n + 1 entries; empty or all-white text
    // gives fewer than one, and so false.
    const qsizetype count = boundaries.size() - 1;
    if (count < 1 || count > 6)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView grapheme = QStringView(compact).sliced(boundaries[i], boundaries[i + 1] - boundaries[i]);
        // Either the grapheme's first scalar has emoji presentation, or it is a sequence of two or
        // more scalars that hasEmojiScalar accepts.
        const bool presentation = Support::Text::isEmojiPresentation(Support::Text::ScalarIterator(grapheme).next());
        const bool composed = Support::Text::scalarCount(grapheme) >= 2 && Support::Text::hasEmojiScalar(grapheme);
        if (!presentation && !composed)
            return false;
    }
    return true;
}

std::optional<QString> mentionBeingTyped(QStringView text)
{
    // Only the last sign matters. "hi @an" yields "an", "hi @" yields an empty name, and "hi @an
    // b" fails on the space.
    const qsizetype sign = text.lastIndexOf(u'@');
    if (sign < 0)
        return std::nullopt;
    // The sign must open the text or follow white space, so "mail@x" is no mention in progress.
    if (sign > 0) {
        Support::Text::ScalarIterator before(text, sign);
        if (!Support::Text::isWhiteSpace(before.previous()))
            return std::nullopt;
    }
    const QStringView rest = text.sliced(sign + 1);
    const QList<qsizetype> boundaries = Support::Text::graphemeBoundaries(rest);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        // Each grapheme after the sign is checked whole, so a letter with combining marks passes
        // on its first scalar.
        if (!isNameCharacter(rest.sliced(boundaries[i], boundaries[i + 1] - boundaries[i])))
            return std::nullopt;
    }
    return rest.toString();
}

bool isNameCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    if (character == u"_" || character == u"." || character == u"-")
        return true;
    const char32_t first = Support::Text::ScalarIterator(character).next();
    return Support::Text::isLetter(first) || Support::Text::isNumber(first);
}

QString completingMention(const QString& username, QStringView text)
{
    // Unchanged when no name is being typed. Otherwise everything from the last "@" onwards is
    // replaced, e.g. "hi @an" with "anna" gives "hi @anna ".
    if (!mentionBeingTyped(text))
        return text.toString();
    const qsizetype sign = text.lastIndexOf(u'@');
    return text.first(sign).toString() + u'@' + username + u' ';
}

} // namespace Domain::CommentText

namespace Domain {

size_t qHash(const CommentText::Run& run, size_t seed)
{
    using namespace CommentText;
    // Mixing in the alternative's index first lets a Plain "x" and a Tag "x" start from different
    // seeds.
    seed = qHashMulti(seed, run.value.index());
    return std::visit(
        [seed](const auto& value) -> size_t {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Plain>)
                return qHash(value.text, seed);
            else if constexpr (std::is_same_v<T, Mention>)
                return qHash(value.username, seed);
            else if constexpr (std::is_same_v<T, Tag>)
                return qHash(value.tag, seed);
            else if constexpr (std::is_same_v<T, Meme>)
                return qHashMulti(seed, value.link, value.text);
            else
                return qHashMulti(seed, value.url, value.text);
        },
        run.value);
}

} // namespace Domain

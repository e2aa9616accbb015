/*
 * Measures and clips text by extended grapheme clusters, Unicode scalars and UTF-8 bytes.
 * graphemeBoundaries asks ICU's character break iterator for every cluster boundary, and the
 * counting and grapheme-clipping functions build on that list. scalarCount and utf8Length walk the
 * text with ScalarIterator instead. clippedToUtf8Bytes uses both, measuring each grapheme's UTF-8
 * size so that a cut never splits a cluster.
 */
#include "Support/Text/TextMeasures.h"

#include "Support/Text/ScalarIterator.h"
#include <unicode/ubrk.h>

#include <memory>

namespace Support::Text {

namespace {
// Lets unique_ptr close the ICU iterator on every return path.
struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
} // namespace

QList<qsizetype> graphemeBoundaries(QStringView text)
{
    QList<qsizetype> boundaries;
    // ICU is not asked about empty text; the single boundary 0 keeps graphemeCount at 0.
    if (text.isEmpty()) {
        boundaries.append(0);
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status));
    if (U_FAILURE(status) || !it) {
        // ICU cannot fail on valid arguments; fall back to one grapheme per UTF-16 unit all the same.
        for (qsizetype i = 0; i <= text.size(); ++i)
            boundaries.append(i);
        return boundaries;
    }
    // ubrk_first yields 0 and the last boundary is the text's length, so n graphemes give n+1
    // offsets.
    for (int32_t pos = ubrk_first(it.get()); pos != UBRK_DONE; pos = ubrk_next(it.get()))
        boundaries.append(pos);
    return boundaries;
}

qsizetype graphemeCount(QStringView text)
{
    return graphemeBoundaries(text).size() - 1;
}

QString clippedToGraphemes(QStringView text, qsizetype maxGraphemes)
{
    if (maxGraphemes <= 0)
        return QString();
    const auto boundaries = graphemeBoundaries(text);
    if (boundaries.size() - 1 <= maxGraphemes)
        return text.toString();
    // boundaries[maxGraphemes] is where the next grapheme starts: "ab🇫🇷c" gives {0,1,2,6,7}, and
    // with 3 the cut is at 6, keeping "ab🇫🇷".
    return text.first(boundaries[maxGraphemes]).toString();
}

qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    ScalarIterator it(text);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    ScalarIterator it(text);
    while (it.hasNext()) {
        const char32_t c = it.next();
        // A lone surrogate is below 0x10000 and so counts 3 bytes.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return bytes;
}

QString clippedToUtf8Bytes(QStringView text, qsizetype maxBytes)
{
    if (utf8Length(text) <= maxBytes)
        return text.toString();
    const auto boundaries = graphemeBoundaries(text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const qsizetype size = utf8Length(text.sliced(boundaries[i], boundaries[i + 1] - boundaries[i]));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        kept = boundaries[i + 1];
    }
    return text.first(kept).toString();
}

} // namespace Support::Text

/*
 * Trims text at both ends by a scalar predicate and maps case through ICU. trimmed walks forward
 * to the first kept scalar and backward to the last one, never crossing the start, and slices
 * between them. mapped calls an ICU full case-mapping function with the root locale and grows its
 * buffer once if ICU reports overflow.
 */
#include "Support/Text/Trimming.h"

#include "Support/Text/UnicodeProperties.h"

#include "Support/Text/ScalarIterator.h"
#include <unicode/ustring.h>

namespace Support::Text {

namespace {
template<typename Predicate>
QString trimmed(QStringView text, Predicate drop)
{
    // If every scalar is dropped, start ends at the text's length and the backward walk does
    // nothing, giving an empty result. Trimming "  hi\n" of horizontal white space gives start 2,
    // end 5 and "hi\n".
    qsizetype start = 0;
    ScalarIterator forward(text);
    while (forward.hasNext()) {
        const qsizetype before = forward.index();
        if (!drop(forward.next())) {
            start = before;
            break;
        }
        start = forward.index();
    }
    qsizetype end = text.size();
    ScalarIterator backward(text, text.size());
    while (backward.hasPrevious() && backward.index() > start) {
        const qsizetype after = backward.index();
        if (!drop(backward.previous())) {
            end = after;
            break;
        }
        end = backward.index();
    }
    return text.sliced(start, std::max<qsizetype>(0, end - start)).toString();
}

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

QString mapped(QStringView text, CaseMapper mapper)
{
    if (text.isEmpty())
        return QString(text.toString());
    // Eight spare units leave room for mappings that grow the text, such as "ß" to "SS", so most
    // calls succeed on the first attempt.
    QString result(text.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = mapper(reinterpret_cast<UChar*>(result.data()), int32_t(result.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), "", &status);
        // On overflow ICU returns the length it needs, so the second attempt fits.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return text.toString();
        result.resize(length);
        return result;
    }
    return text.toString();
}
} // namespace

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    return trimmed(text, isWhiteSpace);
}

QString trimmedWhitespace(QStringView text)
{
    return trimmed(text, isHorizontalWhiteSpace);
}

bool isBlank(QStringView text)
{
    return trimmedWhitespaceAndNewlines(text).isEmpty();
}

QString lowercased(QStringView text)
{
    return mapped(text, u_strToLower);
}

QString uppercased(QStringView text)
{
    return mapped(text, u_strToUpper);
}

} // namespace Support::Text

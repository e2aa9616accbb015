/*
 * Answers Unicode property questions for single scalars through ICU's character property lookups;
 * hasEmojiScalar walks a text by scalars and stops at the first one with the Emoji property.
 */
#include "Support/Text/UnicodeProperties.h"

#include "Support/Text/ScalarIterator.h"

#include <unicode/uchar.h>

namespace Support::Text {

bool isEmoji(char32_t scalar)
{
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI);
}

bool isEmojiPresentation(char32_t scalar)
{
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION);
}

bool isLetter(char32_t scalar)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & U_GC_L_MASK) != 0;
}

bool isNumber(char32_t scalar)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & U_GC_N_MASK) != 0;
}

bool isWhiteSpace(char32_t scalar)
{
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_WHITE_SPACE);
}

bool isHorizontalWhiteSpace(char32_t scalar)
{
    // The tab is a control character, not Zs, so it is tested on its own.
    return scalar == U'\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

bool hasEmojiScalar(QStringView text)
{
    ScalarIterator it(text);
    while (it.hasNext()) {
        if (isEmoji(it.next()))
            return true;
    }
    return false;
}

} // namespace Support::Text

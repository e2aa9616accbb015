#pragma once

#include <QString>

namespace Support::Text {

bool isEmoji(char32_t scalar);
bool isEmojiPresentation(char32_t scalar);
bool isLetter(char32_t scalar);      // general category L*
bool isNumber(char32_t scalar);      // general category N*
bool isWhiteSpace(char32_t scalar);  // the White_Space property: "whitespace and newlines"
// "Whitespace" without line breaks: general category Zs and the tab.
bool isHorizontalWhiteSpace(char32_t scalar);
// Whether any scalar of the text (usually one character) has the Emoji property.
bool hasEmojiScalar(QStringView text);

} // namespace Support::Text

#pragma once

#include <QString>
#include <optional>

// The server keeps some texts (preferred emoji, flair) in a 7-bit form where every UTF-16 unit outside ASCII
// travels as a backslash escape: "\ud83d\ude02" for U+1F602, "\351" (octal) for U+00E9, "\\" for a backslash.
namespace DataLayer {

// The text with its escapes resolved. Absent for an absent or empty text. A text that is not such a form (it
// holds characters outside ASCII, say an emoji that arrives already decoded, or a malformed escape, or a lone
// surrogate) comes back unchanged.
std::optional<QString> decodeServerEmoji(const std::optional<QString>& text);

// The escaped 7-bit form of a text; a text that cannot be written so (a lone surrogate) comes back unchanged.
QString encodeServerEmoji(const QString& text);

} // namespace DataLayer

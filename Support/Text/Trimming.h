#pragma once

#include <QString>

namespace Support::Text {

// Drops Unicode White_Space (spaces, tabs, line and paragraph separators, newlines) at both ends.
QString trimmedWhitespaceAndNewlines(QStringView text);
// Drops spaces and tabs (general category Zs and U+0009) at both ends, keeping line breaks.
QString trimmedWhitespace(QStringView text);
bool isBlank(QStringView text);

// Locale-independent case mapping (Unicode default full mappings, e.g. "ß" upper-cases to "SS").
QString lowercased(QStringView text);
QString uppercased(QStringView text);

} // namespace Support::Text

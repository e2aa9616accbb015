#pragma once

#include <QList>
#include <QString>

namespace Support::Text {

// Lengths counted "in characters" are extended grapheme clusters (ICU), so "👨‍👩‍👧‍👦", "🇫🇷", "e\u0301" and
// "\r\n" each count one.
qsizetype graphemeCount(QStringView text);
// UTF-16 offsets where each grapheme starts, plus the text's length at the end.
QList<qsizetype> graphemeBoundaries(QStringView text);
// The first `maxGraphemes` graphemes.
QString clippedToGraphemes(QStringView text, qsizetype maxGraphemes);
// Unicode scalars (code points); a lone surrogate counts as one.
qsizetype scalarCount(QStringView text);
qsizetype utf8Length(QStringView text);
// The longest prefix of whole graphemes whose UTF-8 form has at most `maxBytes` bytes.
QString clippedToUtf8Bytes(QStringView text, qsizetype maxBytes);

} // namespace Support::Text

#pragma once

#include <QString>

namespace Domain {

// How template and GIF-sticker searches screen their text.
struct SearchText {
    // Without leading and trailing white space and newlines.
    static QString trimmed(QStringView text);
    // The lower-case text contains a blocked word anywhere, also inside a longer word.
    static bool isBlocked(QStringView text);
};

} // namespace Domain

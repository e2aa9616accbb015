#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace Support::Text {

// Finds the web addresses in a text, as a phone's link detector does:
// - URLs with a scheme ("https://…", "ftp://…", "daduzed://…", "mailto:…");
// - "www." addresses and bare domains with a known top-level domain, reported with "http://" put in front;
// - e-mail addresses, reported as "mailto:" URLs.
// A link ends at white space or at a character that never stands in an address; trailing punctuation and
// closing brackets without their opening one inside the link are left out. One pass, linear in the text.
class LinkScanner {
public:
    struct Match {
        qsizetype location = 0; // UTF-16 offset of the link's first character in the text
        qsizetype length = 0;   // UTF-16 units of the link as written
        QUrl url;               // the absolute URL the link stands for

        bool operator==(const Match&) const = default;
    };

    // The links in text order; they never overlap.
    static QList<Match> scan(QStringView text);
};

} // namespace Support::Text

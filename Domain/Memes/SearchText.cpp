/*
 * Screens search text by trimming it and checking its lower-case form for blocked words.
 */
#include "Domain/Memes/SearchText.h"

#include "Support/Text/Trimming.h"

namespace Domain {

QString SearchText::trimmed(QStringView text)
{
    return Support::Text::trimmedWhitespaceAndNewlines(text);
}

bool SearchText::isBlocked(QStringView text)
{
    const QString lower = Support::Text::lowercased(text);
    // A plain substring test on the lower-cased text, so the words also match inside longer words.
    return lower.contains(u"pepe") || lower.contains(u"frog");
}

} // namespace Domain

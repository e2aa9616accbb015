/*
 * Parses addresses strictly and moves plain http to https, except for the local machine.
 */
#include "DataLayer/Creation/SecureURL.h"

#include "Support/Text/Trimming.h"

namespace DataLayer {

std::optional<QUrl> strictURL(const QString& text)
{
    // Empty text is refused before any parsing.
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> secureURL(const QString& text)
{
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(text);
    auto url = strictURL(trimmed);
    if (!url)
        return std::nullopt;
    // The scheme is compared as written: QUrl lower-cases it, so look at the text itself.
    const bool plainHttp = trimmed.startsWith(QLatin1String("http:"));
    const QString host = url->host();
    if (plainHttp && !host.isEmpty() && host != u"127.0.0.1" && host != u"localhost")
        url->setScheme(QStringLiteral("https"));
    // The URL is validated again after its scheme may have changed.
    if (!url->isValid())
        return std::nullopt;
    return url;
}

} // namespace DataLayer

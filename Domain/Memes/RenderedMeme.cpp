/*
 * Maps rendering formats to their text names and back, with the reverse lookup built on the
 * forward one.
 */
#include "Domain/Memes/RenderedMeme.h"

namespace Domain {

QString rawValue(RenderedMeme::Format format)
{
    switch (format) {
    case RenderedMeme::Format::jpeg: return QStringLiteral("jpeg");
    case RenderedMeme::Format::mp4: return QStringLiteral("mp4");
    case RenderedMeme::Format::gif: return QStringLiteral("gif");
    }
    // Reached only for a value outside the three cases; it gives an empty name that no lookup
    // matches.
    return {};
}

std::optional<RenderedMeme::Format> renderedFormatFromRawValue(QStringView text)
{
    // Reuses rawValue, so both directions stay in step; the match is exact and case-sensitive, so
    // "JPEG" or "jpg" gives none.
    for (auto format : {RenderedMeme::Format::jpeg, RenderedMeme::Format::mp4, RenderedMeme::Format::gif}) {
        if (rawValue(format) == text)
            return format;
    }
    return std::nullopt;
}

} // namespace Domain

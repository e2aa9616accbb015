#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace DataLayer {

// A picture address from a server or the GIF service, cleaned: trimmed, parsed strictly, and moved from plain
// http to https unless it points at this machine. None for an empty or unparsable text.
std::optional<QUrl> secureURL(const QString& text);

// The text parsed strictly as a URL, unchanged; none when it does not parse or is empty.
std::optional<QUrl> strictURL(const QString& text);

} // namespace DataLayer

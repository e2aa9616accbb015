#pragma once

#include "Domain/App/PushPayload.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The picture or video a push names, to attach to the notification before it is shown.
namespace PushAttachment {

// The "att" object (top level, else under "custom"): its entries ordered by key (code points after NFC);
// the first entry holding text decides, and it must be an http or https URL (any letter case) or there is
// no attachment.
std::optional<QUrl> url(const PushPayload& payload);

// "gif", "png", "jpg", "jpeg", "webp" or "mp4": from the response's MIME type when it is a known one, else
// from the URL's extension when it is a known one, else "jpg".
QString fileExtension(const std::optional<QString>& mimeType, const QUrl& url);

} // namespace PushAttachment

} // namespace Domain

#pragma once

#include "Herald/Notifications/NotificationAttachment.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QUrl>
#include <optional>

namespace Herald {

// Fetches the media a push names and turns it into an attachment.
class AttachmentDownloading {
public:
    virtual ~AttachmentDownloading() = default;

    // Gives none on any failure, cancellation included; never throws. A failed download leaves no file.
    virtual Support::Task<std::optional<NotificationAttachment>> downloadAttachment(QUrl url,
                                                                                   Support::CancelToken token) = 0;
};

} // namespace Herald

#pragma once

#include "Herald/Notifications/NotificationContent.h"
#include "Herald/Service/AttachmentDownloading.h"
#include "Support/Async/Task.h"

#include <memory>
#include <vector>

namespace Herald {

// Attaches the meme named in a push payload to the notification before it is shown. Each request keeps
// its own handler and content, so overlapping requests never deliver into one another; every handler is
// called exactly once: at once when the payload names nothing, when its download ends, or on expiry.
// Confined to the thread of the event loop; hold it by shared_ptr (the downloads refer to it weakly).
class NotificationService : public std::enable_shared_from_this<NotificationService> {
public:
    static std::shared_ptr<NotificationService> create(std::shared_ptr<AttachmentDownloading> downloader);
    // Cancels downloads still running; their requests are then not delivered.
    ~NotificationService();

    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Returns without waiting for the download.
    void didReceive(NotificationRequest request, ContentHandler handler);
    // Time is up: cancels the running downloads and delivers every pending request as it stands.
    void serviceExtensionTimeWillExpire();

private:
    struct Delivery;

    explicit NotificationService(std::shared_ptr<AttachmentDownloading> downloader);
    void deliver(const std::shared_ptr<Delivery>& delivery);
    static Support::Task<void> attach(std::weak_ptr<NotificationService> service, std::shared_ptr<Delivery> delivery,
                                      std::shared_ptr<AttachmentDownloading> downloader, QUrl url);

    std::shared_ptr<AttachmentDownloading> m_downloader;
    std::vector<std::shared_ptr<Delivery>> m_pending;
};

} // namespace Herald

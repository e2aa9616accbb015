#include "Herald/Service/NotificationService.h"

#include "Domain/App/PushAttachment.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Spawn.h"

#include <QFile>
#include <algorithm>

namespace Herald {

struct NotificationService::Delivery {
    // Taken out right before it is called, so an empty handler means the request was delivered.
    ContentHandler handler;
    NotificationContent bestAttempt;
    Support::CancelSource download;
};

namespace {

// An attachment that arrives too late to be shown is not kept.
void discard(const std::optional<NotificationAttachment>& attachment)
{
    if (attachment)
        QFile::remove(attachment->url.toLocalFile());
}

} // namespace

std::shared_ptr<NotificationService> NotificationService::create(std::shared_ptr<AttachmentDownloading> downloader)
{
    return std::shared_ptr<NotificationService>(new NotificationService(std::move(downloader)));
}

NotificationService::NotificationService(std::shared_ptr<AttachmentDownloading> downloader)
    : m_downloader(std::move(downloader))
{
}

NotificationService::~NotificationService()
{
    for (const auto& delivery : std::exchange(m_pending, {}))
        delivery->download.cancel();
}

void NotificationService::didReceive(NotificationRequest request, ContentHandler handler)
{
    auto delivery = std::make_shared<Delivery>();
    delivery->handler = std::move(handler);
    delivery->bestAttempt = std::move(request.content);
    m_pending.push_back(delivery);

    const std::optional<QUrl> url = Domain::PushAttachment::url(delivery->bestAttempt.userInfo);
    if (!url) {
        deliver(delivery);
        return;
    }
    Support::spawn(attach(weak_from_this(), delivery, m_downloader, *url));
}

void NotificationService::serviceExtensionTimeWillExpire()
{
    // A handler may release the service; the remaining deliveries still need it.
    const auto keepAlive = shared_from_this();
    for (const auto& delivery : std::exchange(m_pending, {})) {
        delivery->download.cancel();
        deliver(delivery);
    }
}

void NotificationService::deliver(const std::shared_ptr<Delivery>& delivery)
{
    std::erase(m_pending, delivery);
    if (!delivery->handler)
        return;
    const ContentHandler handler = std::exchange(delivery->handler, nullptr);
    handler(delivery->bestAttempt);
}

Support::Task<void> NotificationService::attach(std::weak_ptr<NotificationService> service,
                                                std::shared_ptr<Delivery> delivery,
                                                std::shared_ptr<AttachmentDownloading> downloader, QUrl url)
{
    const auto attachment = co_await downloader->downloadAttachment(url, delivery->download.token());
    const auto self = service.lock();
    // Gone, expired or already delivered: what was shown stays as it is.
    if (!self || delivery->download.isCancelled() || !delivery->handler) {
        discard(attachment);
        co_return;
    }
    if (attachment)
        delivery->bestAttempt.attachments = {*attachment};
    self->deliver(delivery);
}

} // namespace Herald

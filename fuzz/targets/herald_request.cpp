// The notification host's push request file, and the service run on it up to the download it would start.
#include "FuzzTarget.h"

#include "Herald/Host/PushRequestJson.h"
#include "Herald/Service/AttachmentDownloading.h"
#include "Herald/Service/NotificationService.h"
#include "Support/Json/JsonError.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// Every download fails at once: what is fuzzed is the request, not the network.
class NoDownloads final : public Herald::AttachmentDownloading {
public:
    Support::Task<std::optional<Herald::NotificationAttachment>> downloadAttachment(QUrl, Support::CancelToken) override
    {
        co_return std::nullopt;
    }
};

} // namespace

DADUZED_FUZZ_TARGET(herald_request)
{
    Herald::NotificationRequest request;
    try {
        request = Herald::readPushRequest(Fuzz::bytes(data, size));
    } catch (const Support::Json::JsonError&) {
        return 0;
    }
    const QString identifier = request.identifier;
    int calls = 0;
    std::optional<Herald::NotificationContent> delivered;
    {
        const auto service = Herald::NotificationService::create(std::make_shared<NoDownloads>());
        service->didReceive(std::move(request), [&](Herald::NotificationContent content) {
            ++calls;
            delivered = std::move(content);
        });
        QCoreApplication::processEvents();
        service->serviceExtensionTimeWillExpire();
        QCoreApplication::processEvents();
    }
    // The service promises one call per request, whatever the payload holds.
    if (calls != 1)
        std::abort();
    (void)Herald::deliveredContentJson(identifier, *delivered);
    return 0;
}

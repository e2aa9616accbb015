#pragma once

#include "Herald/Service/AttachmentDownloading.h"
#include "Support/Kit/Gate.h"

#include <memory>
#include <vector>

namespace HeraldTesting {

// Records each download and answers when the test opens its gate. It ignores cancellation, like a download
// whose answer arrives late anyway.
class FakeDownloader final : public Herald::AttachmentDownloading {
public:
    using Answer = std::optional<Herald::NotificationAttachment>;

    struct Call {
        QUrl url;
        Support::CancelToken token;
        std::shared_ptr<TestKit::Gate<Answer>> gate;
    };

    Support::Task<Answer> downloadAttachment(QUrl url, Support::CancelToken token) override
    {
        auto gate = std::make_shared<TestKit::Gate<Answer>>();
        calls.push_back({url, token, gate});
        co_return co_await gate->wait();
    }

    std::vector<Call> calls;
};

} // namespace HeraldTesting

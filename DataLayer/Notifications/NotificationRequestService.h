#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/App/NotificationRequesting.h"

#include <memory>

namespace DataLayer {

// Asks the server to push a comment, reply, follower or chat-message notification to other accounts. A side
// effect that never holds up or fails the action behind it: failures are logged and dropped.
class NotificationRequestService final : public Domain::NotificationRequesting {
public:
    static inline const QString path = QStringLiteral("notifications/send.php");

    NotificationRequestService(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    Support::Task<void> send(Domain::NotificationRequest request) override;

    // The body of "notifications/send.php" for the request, as the viewer with these credentials.
    static APIRequest::Body body(const Domain::NotificationRequest& request,
                                 const std::optional<APICredentials>& viewer);

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer

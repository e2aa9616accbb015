#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Accounts/PrivacyUseCases.h"

#include <memory>

namespace DataLayer {

// The privacy settings as the server sends them.
struct PrivacyDTO {
    std::optional<FlexibleString> messagesFrom;
    std::optional<FlexibleBool> discoverable;
    static PrivacyDTO fromJson(const QJsonValue& json);
};

// Only the exact text "following" limits messages; a missing "discoverable" means discoverable.
Domain::AccountPrivacy mapPrivacy(const PrivacyDTO& dto);

// The signed-in account's privacy settings on the server. Both operations need a signed-in account
// (Domain::AccountError needsSignIn otherwise, before anything is sent).
class PrivacyRepositoryImpl final : public Domain::PrivacyRepository {
public:
    PrivacyRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    // None when the server answers 404.
    Support::Task<std::optional<Domain::AccountPrivacy>> privacy() override;
    Support::Task<Domain::AccountPrivacy> update(std::optional<Domain::AccountPrivacy::MessagesFrom> messagesFrom,
                                                 std::optional<bool> discoverable) override;

private:
    QString viewer() const;

    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer

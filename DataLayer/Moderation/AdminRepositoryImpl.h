#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Accounts/AdminUseCases.h"

#include <memory>

namespace DataLayer {

// Staff tools and roles on the app's server. Banning, boosting, deleting a template and changing its search
// terms act as the signed-in staff member and fail with AdminError::notAllowed, before anything is sent, when
// nobody is signed in. A readable status other than 200 is the server's refusal (APIError::server) for every
// operation; the answers that carry no status count as done.
class AdminRepositoryImpl final : public Domain::AdminRepository {
public:
    AdminRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    // Members without a usable account id and grants of unknown roles are left out.
    Support::Task<QList<Domain::RoleMember>> roleMembers() override;
    Support::Task<Domain::RoleHistory> roleHistory(QString accountId) override;
    Support::Task<Domain::Account> setRole(Domain::Role role, bool on, QString accountId) override;

    Support::Task<void> ban(QString accountId) override;
    Support::Task<void> removeProfilePicture(QString accountId) override;
    Support::Task<void> boost(qint64 templateId) override;
    Support::Task<void> pinToTrending(qint64 templateId, QString topic, qint64 hours) override;
    Support::Task<void> unpinFromTrending(qint64 templateId) override;
    Support::Task<void> hideTopic(QString id) override;
    Support::Task<void> deleteTemplate(qint64 templateId) override;
    Support::Task<void> updateSearchTerms(QString terms, qint64 templateId) override;
    Support::Task<void> removeFromPopular(QString memeId) override;

private:
    // The signed-in staff member's account id, or AdminError::notAllowed.
    QString actingAccountId() const;

    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer

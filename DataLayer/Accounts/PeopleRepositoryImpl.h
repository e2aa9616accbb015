#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Accounts/PeopleUseCases.h"

#include <memory>

namespace DataLayer {

// A row of the follower lists.
struct FollowRowDTO {
    std::optional<AccountDTO> account;
    static FollowRowDTO fromJson(const QJsonValue& json);
};

// A row of the account search: the account's own keys with "does_viewer_follow" beside them.
struct SearchAccountDTO {
    AccountDTO account;
    std::optional<FlexibleBool> doesViewerFollow;
    static SearchAccountDTO fromJson(const QJsonValue& json);
};

// Following, followers, suggestions, account search, blocking and reporting on the server. Operations that act
// as the signed-in account fail with APIError::server(403, "No account") when nobody is signed in.
class PeopleRepositoryImpl final : public Domain::PeopleRepository {
public:
    PeopleRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    using Domain::PeopleRepository::followers;
    using Domain::PeopleRepository::following;

    Support::Task<void> follow(QString accountId) override;
    Support::Task<void> unfollow(QString accountId) override;
    Support::Task<QList<Domain::Account>> followers(QString of, QString matching) override;
    Support::Task<QList<Domain::Account>> following(QString of, QString matching) override;
    Support::Task<QList<Domain::Account>> suggestions() override;
    Support::Task<QList<Domain::Person>> search(QString query) override;
    Support::Task<QList<Domain::Account>> accounts(QList<QString> emails) override;
    Support::Task<void> block(QString accountId) override;
    Support::Task<void> unblock(QString accountId) override;
    Support::Task<QList<Domain::Account>> blocked() override;
    Support::Task<void> report(QString accountId, Domain::ReportReason reason, std::optional<QString> note) override;

private:
    Support::Task<void> action(QString path, QString targetKey, QString target);
    Support::Task<QList<Domain::Account>> followList(QString path, QString of, QString matching);
    Support::Task<QList<Domain::Account>> viewerList(QString path);

    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

// The accounts of a bare follower list: the text null is no one; rows that do not read, have no account or an
// account without an id are dropped. Throws APIError::decoding for an answer that is not a list.
QList<Domain::Account> mapFollowList(const QByteArray& answer);

} // namespace DataLayer

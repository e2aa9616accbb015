#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Feed/Moderation/ModerationRepository.h"

#include <memory>

namespace DataLayer {

// The report queues, decisions and the moderation log on the app's server. A server without the decision
// endpoint (HTTP 404) gets the decision as the older separate requests: hiding the meme, banning the account
// (as the signed-in moderator; nothing is sent while signed out). Queue and log entries that do not map are
// left out.
class ModerationRepositoryImpl final : public Domain::ModerationRepository {
public:
    ModerationRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    Support::Task<QList<Domain::ReportedMeme>> reportedMemes(qint64 page) override;
    Support::Task<QList<Domain::ReportedAccount>> reportedAccounts(qint64 page) override;
    Support::Task<Domain::ModerationOutcome> resolve(Domain::ModerationTarget target,
                                                     Domain::ModerationDecision decision) override;
    Support::Task<QList<Domain::ModerationLogEntry>> log(qint64 page) override;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

namespace ModerationWebService {
// `type` is "meme" or "account".
APIRequest reports(const QString& type, qint64 page);
APIRequest resolve(const Domain::ModerationTarget& target, const Domain::ModerationDecision& decision);
APIRequest actions(qint64 page);
APIRequest hideMeme(const QString& memeId);
} // namespace ModerationWebService

} // namespace DataLayer

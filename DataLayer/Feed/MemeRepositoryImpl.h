#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Feed/MemeRepository.h"

#include <memory>

namespace DataLayer {

// One meme's actions on the app's server: fetching it fresh, its voters and attached accounts, privacy, the
// comments switch, deletion, tags and tag suggestions, featuring and repost marks. Featuring and repost marks
// fail with APIError::server 403 "No account", before any request, when nobody is signed in.
class MemeRepositoryImpl final : public Domain::MemeRepository {
public:
    MemeRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials);

    // None when the server answers with a "result" other than 0 or without the meme, or rejects the record.
    Support::Task<std::optional<Domain::FeedMeme>> meme(QString id) override;
    Support::Task<Domain::MemeFeedback> feedback(QString memeId) override;
    Support::Task<QList<Domain::Account>> attachedAccounts(QString memeId) override;
    // The answer is not read: only a failed exchange fails.
    Support::Task<void> setPrivate(bool isPrivate, QString memeId) override;
    Support::Task<void> setCommentsDisabled(bool disabled, QString memeId) override;
    // The answer is not read: only a failed exchange fails.
    Support::Task<void> deleteMeme(QString memeId) override;
    // Creates each tag in turn, then sets the meme's tags to those the server gave a usable id.
    Support::Task<QList<Domain::MemeTag>> addTags(QList<QString> texts, QString memeId) override;
    Support::Task<QList<Domain::MemeTag>> suggestedTags(QList<QString> words) override;
    Support::Task<void> feature(QString memeId) override;
    Support::Task<void> markRepost(QString memeId, QUrl originalLink) override;
    Support::Task<void> unmarkRepost(QString memeId) override;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
};

} // namespace DataLayer

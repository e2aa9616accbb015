#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Feed/ImpressionBatcher.h"
#include "DataLayer/Feed/ReportedMemes.h"
#include "DataLayer/Feed/VoteBatcher.h"
#include "Domain/Feed/FeedRepository.h"

#include <memory>
#include <optional>

namespace DataLayer {

// The feeds, search and tag pages on the app's server, the viewer's actions on memes, and the batching of votes
// and seen memes. Every operation reads the credentials once, before it builds its request. Memes reported or
// forgotten on this device are left out of every page. Main thread only (the batchers live there).
class FeedRepositoryImpl final : public Domain::FeedRepository {
public:
    static constexpr int impressionBatchSize = 20;
    static constexpr std::chrono::seconds impressionInterval{10};

    struct Options {
        Support::Duration voteDelay;
        Support::Duration voteRetry;
        // The file of the votes not yet sent; none keeps them in memory only.
        std::optional<QString> voteCache;
        std::optional<QString> reportedSuiteName;
        // The viewer's locale identifier, such as "en_US" or "pt-BR".
        QString locale;
    };

    FeedRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials, Options options,
                       Platform::SettingsSuites suites, std::shared_ptr<Support::Sleeper> sleeper);

    Support::Task<Domain::FeedPage> page(Domain::FeedKind kind, qint64 number) override;
    Support::Task<Domain::FeedPage> search(QString query, qint64 page) override;
    Support::Task<Domain::FeedPage> memesTaggedWith(qint64 tagId, qint64 page) override;
    Support::Task<void> vote(Domain::VoteChoice choice, QString memeId) override;
    // Drops the pending vote; signed in, also tells the server.
    Support::Task<void> removeVote(QString memeId) override;
    // Fails with APIError::server 403 "No account", without a request, when nobody is signed in.
    Support::Task<void> setBookmarked(bool bookmarked, QString memeId) override;
    Support::Task<void> recordImpression(QString memeId, Support::Date at) override;
    // Hides the meme first, so a failed report still hides it; the answer is not read.
    Support::Task<void> report(QString memeId, Domain::ReportReason reason, std::optional<QString> note) override;
    Support::Task<void> forget(QString memeId) override;
    Support::Task<Domain::Template> templateWithId(qint64 id) override;
    Support::Task<void> flushPending() override;

    // The languages sent with the new feed: "en_US,en" for a locale with a region, "en" without, empty without a
    // language.
    static QString languageList(QStringView locale);

    std::shared_ptr<VoteBatcher> votes() const { return m_votes; }
    std::shared_ptr<ImpressionBatcher> impressions() const { return m_impressions; }

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    std::shared_ptr<VoteBatcher> m_votes;
    std::shared_ptr<ImpressionBatcher> m_impressions;
    UserDefaultsReportedMemes m_reported;
    QString m_languages;
};

} // namespace DataLayer

#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Feed/FeedRepository.h"
#include "Support/Async/Clock.h"

#include <memory>

namespace Domain {

// The feed screens' operations: paging, votes, bookmarks, impressions, reports and what is new at the top.
class FeedUseCases {
public:
    virtual ~FeedUseCases() = default;
    virtual Support::Task<FeedPage> page(FeedKind kind, qint64 number) = 0;
    // The meme as it stands after the vote; never depends on the request's outcome. Never fails.
    virtual Support::Task<FeedMeme> vote(VoteChoice choice, FeedMeme meme) = 0;
    virtual Support::Task<FeedMeme> toggleBookmark(FeedMeme meme) = 0;
    virtual Support::Task<void> seen(FeedMeme meme) = 0;
    virtual Support::Task<void> report(FeedMeme meme, ReportReason reason, std::optional<QString> note) = 0;
    virtual Support::Task<void> forget(FeedMeme meme) = 0;
    virtual Support::Task<std::optional<Template>> templateFor(FeedMeme meme) = 0;
    // Absent when the first page cannot be had.
    virtual Support::Task<std::optional<LatestPage>> latest(FeedKind kind, std::optional<FeedMeme> newestShown) = 0;
    virtual Support::Task<void> flushPending() = 0;
    // An up vote by id alone, sent at once.
    virtual Support::Task<void> like(QString memeId) = 0;
};

class FeedUseCasesImpl final : public FeedUseCases {
public:
    FeedUseCasesImpl(std::shared_ptr<FeedRepository> repository, std::shared_ptr<SessionUseCases> session,
                     std::shared_ptr<const Support::Clock> clock = std::make_shared<Support::SystemClock>());

    Support::Task<FeedPage> page(FeedKind kind, qint64 number) override;
    Support::Task<FeedMeme> vote(VoteChoice choice, FeedMeme meme) override;
    Support::Task<FeedMeme> toggleBookmark(FeedMeme meme) override;
    Support::Task<void> seen(FeedMeme meme) override;
    Support::Task<void> report(FeedMeme meme, ReportReason reason, std::optional<QString> note) override;
    Support::Task<void> forget(FeedMeme meme) override;
    Support::Task<std::optional<Template>> templateFor(FeedMeme meme) override;
    Support::Task<std::optional<LatestPage>> latest(FeedKind kind, std::optional<FeedMeme> newestShown) override;
    Support::Task<void> flushPending() override;
    Support::Task<void> like(QString memeId) override;

    // How many memes of `page` come before the one with `newestShownId`: its position, or the whole page when
    // it is not there.
    static qint64 newerCount(const QList<FeedMeme>& page, const QString& newestShownId);

private:
    std::shared_ptr<FeedRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
    std::shared_ptr<const Support::Clock> m_clock;
};

} // namespace Domain

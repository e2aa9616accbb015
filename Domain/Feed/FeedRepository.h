#pragma once

#include "Domain/Feed/FeedKind.h"
#include "Domain/Feed/FeedPage.h"
#include "Domain/Feed/Moderation/ReportReason.h"
#include "Domain/Feed/VoteChoice.h"
#include "Domain/Memes/Template.h"
#include "Support/Async/Task.h"
#include "Support/Date.h"

#include <QString>
#include <optional>

namespace Domain {

// The feeds' server side, implemented by the data layer. Votes and impressions may be held back and sent
// later and cannot fail; `flushPending` sends what is held back. A meme forgotten or reported on this device
// is left out of the pages returned afterwards.
class FeedRepository {
public:
    virtual ~FeedRepository() = default;
    // Pages count from 0.
    virtual Support::Task<FeedPage> page(FeedKind kind, qint64 number) = 0;
    virtual Support::Task<FeedPage> search(QString query, qint64 page) = 0;
    virtual Support::Task<FeedPage> memesTaggedWith(qint64 tagId, qint64 page) = 0;
    virtual Support::Task<void> vote(VoteChoice choice, QString memeId) = 0;
    virtual Support::Task<void> removeVote(QString memeId) = 0;
    virtual Support::Task<void> setBookmarked(bool bookmarked, QString memeId) = 0;
    virtual Support::Task<void> recordImpression(QString memeId, Support::Date at) = 0;
    virtual Support::Task<void> report(QString memeId, ReportReason reason, std::optional<QString> note) = 0;
    virtual Support::Task<void> forget(QString memeId) = 0;
    virtual Support::Task<Template> templateWithId(qint64 id) = 0;
    virtual Support::Task<void> flushPending() = 0;
};

} // namespace Domain

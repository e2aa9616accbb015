#pragma once

#include "Domain/Feed/Moderation/ModerationDecision.h"
#include "Domain/Feed/Moderation/ModerationLogEntry.h"
#include "Domain/Feed/Moderation/ModerationQueue.h"
#include "Domain/Feed/Moderation/ModerationTarget.h"
#include "Support/Async/Task.h"

#include <QList>

namespace Domain {

// The staff tools' server side. Implemented by the data layer; every operation may fail with its error.
class ModerationRepository {
public:
    virtual ~ModerationRepository() = default;
    virtual Support::Task<QList<ReportedMeme>> reportedMemes(qint64 page) = 0;
    virtual Support::Task<QList<ReportedAccount>> reportedAccounts(qint64 page) = 0;
    virtual Support::Task<ModerationOutcome> resolve(ModerationTarget target, ModerationDecision decision) = 0;
    virtual Support::Task<QList<ModerationLogEntry>> log(qint64 page) = 0;
};

} // namespace Domain

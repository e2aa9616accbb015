#pragma once

#include "Domain/Feed/Moderation/ModerationRepository.h"

namespace Domain {

// The staff tools: the two report queues, the moderation log, and a moderator's decision. Only staff get
// anything; others are refused with ModerationError before any request.
class ModerationUseCases {
public:
    virtual ~ModerationUseCases() = default;
    virtual Support::Task<QList<ReportedMeme>> reportedMemes(qint64 page) = 0;
    virtual Support::Task<QList<ReportedAccount>> reportedAccounts(qint64 page) = 0;
    virtual Support::Task<ModerationOutcome> resolve(ModerationTarget target, ModerationDecision decision) = 0;
    virtual Support::Task<QList<ModerationLogEntry>> log(qint64 page) = 0;
};

} // namespace Domain

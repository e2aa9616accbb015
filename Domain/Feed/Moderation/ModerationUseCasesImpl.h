#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Feed/Moderation/ModerationUseCases.h"

#include <QString>
#include <memory>
#include <optional>

namespace Domain {

class ModerationUseCasesImpl final : public ModerationUseCases {
public:
    // Rows in a page of either report queue, and of the log; the screens' pagers use them.
    static constexpr qint64 queuePageSize = 20;
    static constexpr qint64 logPageSize = 30;
    // The longest note, in UTF-8 bytes.
    static constexpr qsizetype noteLimit = 500;

    ModerationUseCasesImpl(std::shared_ptr<ModerationRepository> repository, std::shared_ptr<SessionUseCases> session);

    // A note as sent with a report or a decision: trimmed of white space and newlines, absent when nothing is
    // left, else clipped.
    static std::optional<QString> tidied(const std::optional<QString>& note);
    // At most `noteLimit` UTF-8 bytes, cut after the last whole character that fits.
    static QString clipped(QStringView text);
    // The decision with its note tidied.
    static ModerationDecision tidied(ModerationDecision decision);
    // A moderator, the administrator account "1", or a god.
    static bool isStaff(const std::optional<Account>& account);

    Support::Task<QList<ReportedMeme>> reportedMemes(qint64 page) override;
    Support::Task<QList<ReportedAccount>> reportedAccounts(qint64 page) override;
    Support::Task<ModerationOutcome> resolve(ModerationTarget target, ModerationDecision decision) override;
    Support::Task<QList<ModerationLogEntry>> log(qint64 page) override;

private:
    // Fails with `notAllowed` unless the account restored now is staff.
    static Support::Task<void> requireStaff(std::shared_ptr<SessionUseCases> session);

    std::shared_ptr<ModerationRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
};

} // namespace Domain

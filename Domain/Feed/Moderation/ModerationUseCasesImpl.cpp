/*
 * Guards every staff operation with a fresh session check before passing it to the repository.
 * Each public call first awaits requireStaff, which restores the session and throws notAllowed
 * unless the account is staff. resolve also tidies the decision's note and rejects decisions that
 * cannot apply to their target, all before any request is sent.
 */
#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"

#include "Domain/Feed/Moderation/ModerationError.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

namespace Domain {

ModerationUseCasesImpl::ModerationUseCasesImpl(std::shared_ptr<ModerationRepository> repository,
                                               std::shared_ptr<SessionUseCases> session)
    : m_repository(std::move(repository)), m_session(std::move(session))
{
}

QString ModerationUseCasesImpl::clipped(QStringView text)
{
    return Support::Text::clippedToUtf8Bytes(text, noteLimit);
}

// Example: "  spam bot\n" becomes "spam bot"; a note of only spaces and newlines becomes absent
// instead of an empty text.
std::optional<QString> ModerationUseCasesImpl::tidied(const std::optional<QString>& note)
{
    if (!note)
        return std::nullopt;
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(*note);
    if (trimmed.isEmpty())
        return std::nullopt;
    return clipped(trimmed);
}

ModerationDecision ModerationUseCasesImpl::tidied(ModerationDecision decision)
{
    // Keep carries no note and passes through unchanged.
    if (auto* remove = std::get_if<ModerationDecision::Remove>(&decision.value))
        remove->note = tidied(remove->note);
    else if (auto* ban = std::get_if<ModerationDecision::Ban>(&decision.value))
        ban->note = tidied(ban->note);
    return decision;
}

bool ModerationUseCasesImpl::isStaff(const std::optional<Account>& account)
{
    return account && (account->isModerator || account->isAdmin());
}

Support::Task<void> ModerationUseCasesImpl::requireStaff(std::shared_ptr<SessionUseCases> session)
{
    // The session is restored on each call, not cached.
    const Session restored = co_await session->restore();
    if (!isStaff(restored.account))
        throw ModerationError(ModerationError::Kind::notAllowed);
}

Support::Task<QList<ReportedMeme>> ModerationUseCasesImpl::reportedMemes(qint64 page)
{
    // The repository pointer is copied into the coroutine frame before the first suspension, so
    // the frame holds its own reference while it waits.
    auto repository = m_repository;
    co_await requireStaff(m_session);
    co_return co_await repository->reportedMemes(page);
}

Support::Task<QList<ReportedAccount>> ModerationUseCasesImpl::reportedAccounts(qint64 page)
{
    auto repository = m_repository;
    co_await requireStaff(m_session);
    co_return co_await repository->reportedAccounts(page);
}

Support::Task<ModerationOutcome> ModerationUseCasesImpl::resolve(ModerationTarget target, ModerationDecision decision)
{
    auto repository = m_repository;
    co_await requireStaff(m_session);
    decision = tidied(std::move(decision));
    // Checked only after the staff test and tidying: a removal has nothing to act on for an
    // account, and a ban on a meme needs the meme's creator. Keep, and any ban on an account,
    // always pass.
    if (target.asAccount() && std::holds_alternative<ModerationDecision::Remove>(decision.value))
        throw ModerationError(ModerationError::Kind::nothingToRemove);
    if (const FeedMeme* meme = target.asMeme();
        meme && !meme->creator && std::holds_alternative<ModerationDecision::Ban>(decision.value))
        throw ModerationError(ModerationError::Kind::noPoster);
    co_return co_await repository->resolve(std::move(target), std::move(decision));
}

Support::Task<QList<ModerationLogEntry>> ModerationUseCasesImpl::log(qint64 page)
{
    auto repository = m_repository;
    co_await requireStaff(m_session);
    co_return co_await repository->log(page);
}

} // namespace Domain

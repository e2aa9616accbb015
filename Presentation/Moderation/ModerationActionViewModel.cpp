/*
 * Drives the sheet where a moderator confirms a ban or a removal. Setters store the reason, the
 * note and the removes-meme choice, each with its own notify signal. `confirm` builds a ban or
 * remove decision from the request kind and sends it through the moderation use cases. It sets a
 * failure text unless the call was cancelled. Titles, footer and toast are worded by request kind,
 * with ban texts from BanWording. The reason crosses to the view as its raw name.
 */
#include "Presentation/Moderation/ModerationActionViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Moderation/BanWording.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::ModerationDecision;
using Domain::ModerationOutcome;
using Support::Observation::assign;
using Support::Localization::text;
using Kind = ModerationRequest::Kind;

ModerationActionViewModel::ModerationActionViewModel(ModerationRequest request,
                                                     std::shared_ptr<Domain::ModerationUseCases> moderation,
                                                     std::shared_ptr<const Support::Clock> clock, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_moderation(std::move(moderation)), m_clock(std::move(clock))
{
    // `canConfirm` reads only the reason and the working flag, so its notify is tied to their two
    // signals.
    Support::Observation::derive(this, {&ModerationActionViewModel::reasonChanged, &ModerationActionViewModel::isWorkingChanged},
                                 &ModerationActionViewModel::canConfirmChanged);
}

ModerationActionViewModel::~ModerationActionViewModel()
{
    *m_alive = false;
}

void ModerationActionViewModel::setReason(std::optional<Domain::ReportReason> reason)
{
    assign(this, m_reason, reason, &ModerationActionViewModel::reasonChanged);
}

void ModerationActionViewModel::setNote(const QString& note)
{
    assign(this, m_note, note, &ModerationActionViewModel::noteChanged);
}

void ModerationActionViewModel::setRemovesMeme(bool removesMeme)
{
    assign(this, m_removesMeme, removesMeme, &ModerationActionViewModel::removesMemeChanged);
}

void ModerationActionViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &ModerationActionViewModel::failureChanged);
}

void ModerationActionViewModel::setWorking(bool working)
{
    assign(this, m_isWorking, working, &ModerationActionViewModel::isWorkingChanged);
}

bool ModerationActionViewModel::offersRemovingMeme() const
{
    // The removes-meme choice exists only for a ban whose target is a meme.
    return m_request.target.asMeme() && m_request.kind == Kind::ban;
}

bool ModerationActionViewModel::takesMemeDown() const
{
    if (!m_request.target.asMeme())
        return false;
    // A removal always takes a meme target down. A ban does so only while `m_removesMeme` stays
    // true, which is its starting value.
    return m_request.kind == Kind::remove || m_removesMeme;
}

QString ModerationActionViewModel::title() const
{
    if (m_request.kind == Kind::remove)
        return text("Remove this meme");
    const std::optional<Domain::Account> account = m_request.target.account();
    // With no account or no username, the title ends in a bare @.
    const QString username = account ? account->username.value_or(QString()) : QString();
    return text("Ban @%1", username);
}

QString ModerationActionViewModel::confirmTitle() const
{
    return m_request.kind == Kind::ban ? text("Ban") : text("Remove");
}

QString ModerationActionViewModel::footer() const
{
    // Example: strike 2 and no running ban reads "This is strike 3: banned for 1 day."
    if (m_request.kind == Kind::ban)
        return BanWording::preview(m_request.strike, m_request.bannedUntil, m_clock->now());
    return text("It's hidden for everyone, and the poster gets a message with your reason and note.");
}

Support::Task<std::optional<ModerationOutcome>> ModerationActionViewModel::confirm()
{
    // Without a reason, or while a send is running, nothing is sent and none comes back. A second
    // tap therefore sends nothing.
    if (!m_reason || m_isWorking)
        co_return std::nullopt;
    setWorking(true);
    ModerationDecision decision;
    if (m_request.kind == Kind::ban)
        decision.value = ModerationDecision::Ban{*m_reason, m_note, m_request.target.asMeme() && m_removesMeme};
    else
        decision.value = ModerationDecision::Remove{*m_reason, m_note};
    const auto alive = m_alive;
    const auto moderation = m_moderation;
    const Domain::ModerationTarget target = m_request.target;
    std::optional<ModerationOutcome> outcome;
    bool cancelled = false;
    try {
        outcome = co_await moderation->resolve(target, decision);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // Whatever the reason, also a refusal the server explained: the sheet has one text for it.
    }
    // After destruction nothing is touched and none is returned, even if the server acted on the
    // decision.
    if (!*alive)
        co_return std::nullopt;
    if (!outcome && !cancelled)
        setFailure(text("That didn't work. Try again."));
    // Every path that reaches here clears the working flag, which allows confirming again.
    setWorking(false);
    co_return outcome;
}

QString ModerationActionViewModel::doneMessage(const ModerationOutcome& outcome) const
{
    if (m_request.kind == Kind::ban)
        return BanWording::done(outcome);
    return text("🗑️ Removed. The poster was told why");
}

QString ModerationActionViewModel::reasonName() const
{
    // With no reason chosen, the view reads an empty name.
    return m_reason ? Domain::rawValue(*m_reason) : QString();
}

void ModerationActionViewModel::setReasonName(const QString& name)
{
    // An unknown name parses to nothing and clears the reason, which turns confirming off.
    const std::optional<Domain::ReportReason> reason = Domain::reportReason(name);
    // Only the reasons offered for this target can be picked.
    setReason(reason && reasons().contains(*reason) ? reason : std::nullopt);
}

QStringList ModerationActionViewModel::reasonNames() const
{
    QStringList names;
    // Names keep the order of the target's reasons.
    for (const Domain::ReportReason reason : reasons())
        names.append(Domain::rawValue(reason));
    return names;
}

QVariant ModerationActionViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void ModerationActionViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation

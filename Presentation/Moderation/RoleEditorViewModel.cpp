/*
 * Runs the role editor for one account: a switch moves the account's role at once, the role
 * service is asked, and either its answer or the previous account decides where the switch lands.
 * appeared learns the viewer's id from the session before loading the history, so the viewer's own
 * god switch can be locked only after that. Granting god goes through flip, which only raises the
 * confirmation, then confirmGod, which makes the change. While saving holds a role, every switch
 * is disabled and a history load leaves the switches alone.
 */
#include "Presentation/Moderation/RoleEditorViewModel.h"

#include "Domain/Accounts/AdminError.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::Role;
using Support::Observation::assign;
using Support::Localization::text;

namespace {

// Builds the toast after a change: the role picks the wording and on picks granted or taken, with
// the username filled into %1; curator also serves as the fallback for any value outside the enum.
QString roleChangeText(Role role, bool on, const QString& username)
{
    switch (role) {
    case Role::god:
        return on ? text("@%1 is an admin now", username) : text("@%1 isn't an admin any more", username);
    case Role::moderator:
        return on ? text("@%1 is a moderator now 🛡️", username) : text("@%1 isn't a moderator any more", username);
    case Role::curator:
        break;
    }
    return on ? text("@%1 is a curator now 🎭", username) : text("@%1 isn't a curator any more", username);
}

// Rethrows the stored error only to sort it: two admin refusal kinds get their own text, and any
// other admin kind or exception falls through to the general text.
QString roleFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Domain::AdminError& refusal) {
        if (refusal.kind() == Domain::AdminError::Kind::notAllowed)
            return text("Only admins can change roles.");
        if (refusal.kind() == Domain::AdminError::Kind::ownGodRole)
            return text("You can't take away your own admin role. Another admin can.");
    } catch (...) {
    }
    // The server's own refusal text is not shown on this screen.
    return text("That didn't work. Try again.");
}

} // namespace

RoleEditorViewModel::RoleEditorViewModel(Domain::Account account, std::shared_ptr<Domain::RoleUseCases> roles,
                                         std::shared_ptr<Domain::SessionUseCases> session, QObject* parent)
    : QObject(parent), m_roles(std::move(roles)), m_session(std::move(session)),
      m_account(account.withoutAccessToken())
{
}

RoleEditorViewModel::~RoleEditorViewModel()
{
    *m_alive = false;
}

void RoleEditorViewModel::setAccount(const Domain::Account& account)
{
    // The constructor and this setter both strip the token, so m_account never holds one,
    // including when it comes from service answers.
    assign(this, m_account, account.withoutAccessToken(), &RoleEditorViewModel::accountChanged);
}

void RoleEditorViewModel::setHistory(LoadState<Domain::RoleHistory> history)
{
    assign(this, m_history, std::move(history), &RoleEditorViewModel::historyChanged);
}

void RoleEditorViewModel::setSaving(std::optional<Role> saving)
{
    assign(this, m_saving, saving, &RoleEditorViewModel::savingChanged);
}

void RoleEditorViewModel::setConfirmingGod(bool confirming)
{
    assign(this, m_confirmingGod, confirming, &RoleEditorViewModel::confirmingGodChanged);
}

void RoleEditorViewModel::setToast(const std::optional<QString>& toast)
{
    assign(this, m_toast, toast, &RoleEditorViewModel::toastChanged);
}

void RoleEditorViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &RoleEditorViewModel::failureChanged);
}

bool RoleEditorViewModel::isOwnGodRole(Role role) const
{
    // Locked only when all of these hold: the switch is god, the shown account has god, the viewer
    // is known, and the viewer is that account; until appeared learns the viewer, no switch is
    // locked this way.
    return role == Role::god && m_account.has(Role::god) && m_viewerId && m_account.id == *m_viewerId;
}

Support::Task<void> RoleEditorViewModel::appeared()
{
    const auto alive = m_alive;
    const auto session = m_session;
    const Domain::Session current = co_await session->restore();
    if (!*alive)
        co_return;
    // A session without an account leaves the viewer unknown, so the own-god lock stays off.
    m_viewerId = current.account ? std::optional<QString>(current.account->id) : std::nullopt;
    co_await loadHistory();
}

Support::Task<void> RoleEditorViewModel::loadHistory()
{
    const auto alive = m_alive;
    const auto roles = m_roles;
    // The account is copied before the await, so the history is asked for the account as it was at
    // the call.
    const Domain::Account account = m_account;
    std::optional<Domain::RoleHistory> answer;
    try {
        answer = co_await roles->roleHistory(account);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Not shown: the history's own state tells the screen.
    }
    if (!*alive)
        co_return;
    // A failed reload keeps a history already shown; only a screen without one switches to the
    // failed state.
    if (!answer) {
        if (!m_history.isReady())
            setHistory(LoadState<Domain::RoleHistory>::failed());
        co_return;
    }
    setHistory(LoadState<Domain::RoleHistory>::ready(*answer));
    // While a change is in flight its own answer decides the switches.
    if (!m_saving)
        setAccount(answer->account);
}

Support::Task<void> RoleEditorViewModel::flip(Role role)
{
    // Turning god on stops at the confirmation; turning god off, and every other role, goes
    // straight to change.
    if (role == Role::god && !m_account.has(Role::god)) {
        setConfirmingGod(true);
        co_return;
    }
    co_await change(role, !isOn(role));
}

Support::Task<void> RoleEditorViewModel::confirmGod()
{
    // The confirmation closes before the change starts, whatever the answer turns out to be.
    setConfirmingGod(false);
    co_await change(Role::god, true);
}

Support::Task<void> RoleEditorViewModel::change(Role role, bool on)
{
    const auto alive = m_alive;
    const auto roles = m_roles;
    // Optimistic: the previous account is kept for putting back, saving locks every switch, and
    // the switch moves before the service answers; the service is given the previous account, not
    // the flipped one.
    const Domain::Account previous = m_account;
    setSaving(role);
    setAccount(previous.setting(role, on));
    std::optional<Domain::Account> answer;
    std::optional<QString> refusal;
    try {
        answer = co_await roles->setRole(role, on, previous);
    } catch (const Support::CancellationError&) {
        // Put back without a message: nobody refused anything.
    } catch (...) {
        refusal = roleFailureText(std::current_exception());
    }
    if (!*alive)
        co_return;
    // On cancellation or refusal the switch goes back, a failure text appears only for a refusal,
    // and the switches unlock.
    if (!answer) {
        setAccount(previous);
        if (refusal)
            setFailure(refusal);
        setSaving(std::nullopt);
        co_return;
    }
    // The service's account replaces the guessed one; a missing username is filled in as an empty
    // string.
    setAccount(*answer);
    setToast(roleChangeText(role, on, answer->username.value_or(QString())));
    // Saving stays set during this reload so loadHistory leaves the switches alone; it is cleared
    // afterwards only if the object still lives.
    co_await loadHistory();
    if (*alive)
        setSaving(std::nullopt);
}

bool RoleEditorViewModel::isOnNamed(const QString& role) const
{
    // A name Domain::role does not recognise reads as off, and canChangeNamed treats it as
    // unchangeable.
    const std::optional<Role> parsed = Domain::role(role);
    return parsed && isOn(*parsed);
}

bool RoleEditorViewModel::canChangeNamed(const QString& role) const
{
    const std::optional<Role> parsed = Domain::role(role);
    return parsed && canChange(*parsed);
}

void RoleEditorViewModel::startAppeared()
{
    Support::spawn(appeared());
}

void RoleEditorViewModel::startFlip(const QString& role)
{
    // Role names the view sends that are not recognised are dropped without starting a task.
    if (const std::optional<Role> parsed = Domain::role(role))
        Support::spawn(flip(*parsed));
}

void RoleEditorViewModel::startConfirmGod()
{
    Support::spawn(confirmGod());
}

QVariant RoleEditorViewModel::usernameForView() const
{
    return optionalTextForView(m_account.username);
}

QVariant RoleEditorViewModel::savingForView() const
{
    // The role in flight reaches the view as its raw value, or as an empty QVariant when nothing
    // is saving.
    return m_saving ? QVariant(Domain::rawValue(*m_saving)) : QVariant();
}

QVariant RoleEditorViewModel::toastForView() const
{
    return optionalTextForView(m_toast);
}

void RoleEditorViewModel::setToastForView(const QVariant& toast)
{
    setToast(optionalTextFromView(toast));
}

QVariant RoleEditorViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void RoleEditorViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation

/*
 * Drives the change-password form. It holds three text fields, an error text, a saving flag and a
 * done flag, each set through assign with its own signal, and canSaveChanged is derived from
 * fieldsChanged and isSavingChanged. startSave runs the save coroutine detached. That coroutine
 * awaits the auth use case, turns a failure into this form's own wording and clears the saving
 * flag at the end. A liveness flag lets the coroutine stop if the view model was destroyed during
 * the await.
 */
#include "Presentation/Accounts/ChangePasswordViewModel.h"

#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"

namespace Presentation {

using Domain::AccountError;
using Support::Localization::text;
using Support::Observation::assign;
using Support::Observation::derive;

namespace {

// This form speaks of the current password and shows no server reasons.
QString changePasswordFailureText(const std::exception_ptr& failure)
{
    // Any other kind, and any exception that is not an AccountError, gets the generic connection
    // message. Server reasons are never passed through.
    try {
        std::rethrow_exception(failure);
    } catch (const AccountError& error) {
        switch (error.kind()) {
        case AccountError::Kind::weakPassword:
            return text("Passwords need at least 6 characters.");
        case AccountError::Kind::needsSignIn:
            return text("Sign in first.");
        case AccountError::Kind::wrongPassword:
            return text("Your current password isn't right.");
        default:
            break;
        }
    } catch (...) {
    }
    return text("Couldn't change your password. Check your connection and try again.");
}

} // namespace

ChangePasswordViewModel::ChangePasswordViewModel(std::shared_ptr<Domain::AuthUseCases> auth, QObject* parent)
    : QObject(parent), m_auth(std::move(auth))
{
    using Self = ChangePasswordViewModel;
    derive(this, {&Self::fieldsChanged, &Self::isSavingChanged}, &Self::canSaveChanged);
}

ChangePasswordViewModel::~ChangePasswordViewModel()
{
    *m_alive = false;
}

void ChangePasswordViewModel::setField(QString& field, const QString& value)
{
    assign(this, field, value, &ChangePasswordViewModel::fieldsChanged);
}

void ChangePasswordViewModel::setCurrent(const QString& current)
{
    setField(m_current, current);
}

void ChangePasswordViewModel::setNew(const QString& newPassword)
{
    setField(m_new, newPassword);
}

void ChangePasswordViewModel::setConfirmation(const QString& confirmation)
{
    setField(m_confirmation, confirmation);
}

void ChangePasswordViewModel::setError(const std::optional<QString>& error)
{
    assign(this, m_error, error, &ChangePasswordViewModel::errorChanged);
}

void ChangePasswordViewModel::setIsSaving(bool saving)
{
    assign(this, m_isSaving, saving, &ChangePasswordViewModel::isSavingChanged);
}

bool ChangePasswordViewModel::isLongEnough() const
{
    // Counts graphemes, so an emoji made of several code points counts as one toward
    // minimumPasswordLength.
    return Support::Text::graphemeCount(m_new) >= Domain::AccountRules::minimumPasswordLength;
}

bool ChangePasswordViewModel::confirmationDiffers() const
{
    // An empty confirmation is not reported as differing, so no mismatch shows before the user
    // types one.
    return !m_confirmation.isEmpty() && m_confirmation != m_new;
}

bool ChangePasswordViewModel::canSave() const
{
    // Requires exact equality, so an empty confirmation blocks saving even though
    // confirmationDiffers is false.
    return !m_isSaving && !m_current.isEmpty() && isLongEnough() && m_confirmation == m_new;
}

Support::Task<void> ChangePasswordViewModel::save()
{
    // Checked again here because startSave can be called while canSave is false, for example on a
    // second tap during a save.
    if (!canSave())
        co_return;
    // Taken before the await. The destructor sets the flag to false, and the check after the await
    // keeps the coroutine from touching members of a destroyed view model.
    const auto alive = m_alive;
    setIsSaving(true);
    const Support::Outcome outcome = co_await Support::outcomeOf(m_auth->changePassword(m_current, m_new));
    const std::exception_ptr failure = outcome.failure;
    if (!*alive)
        co_return;
    if (failure) {
        setError(changePasswordFailureText(failure));
    } else {
        assign(this, m_isDone, true, &ChangePasswordViewModel::isDoneChanged);
    }
    // isSaving goes false only after the error or done state is set, so canSave cannot turn true
    // before the outcome is shown.
    setIsSaving(false);
}

void ChangePasswordViewModel::startSave()
{
    // The task is started and not awaited; its result reaches the view only through the properties
    // it sets.
    Support::spawn(save());
}

QVariant ChangePasswordViewModel::errorForView() const
{
    return optionalTextForView(m_error);
}

// A value from the view is converted by optionalTextFromView and goes through setError, so
// errorChanged fires as for any other change.
void ChangePasswordViewModel::setErrorForView(const QVariant& error)
{
    setError(optionalTextFromView(error));
}

} // namespace Presentation

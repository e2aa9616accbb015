/*
 * Runs the sign-in flow through its steps: choosing, signing in, signing up, recovering a password
 * or a username, and picking a username after Apple sign-in. Each field setter emits only on a
 * real change, and derived signals recompute needsTerms and canSubmit from the fields they read.
 * submit and signedIn bracket one request with beginWork and endWork, which shows any failure text
 * and clears the working flag; the request bodies check the shared alive flag before writing
 * results. A username is checked after a cancellable pause, and an answer is kept only while the
 * field still holds the name it was asked about.
 */
#include "Presentation/Accounts/SignInViewModel.h"

#include "Domain/Accounts/AccountRules.h"
#include "Presentation/Accounts/AccountErrorText.h"
#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <array>

namespace Presentation {

using Domain::AccountRules;
using Support::Localization::text;
using Support::Observation::assign;
using Support::Observation::derive;

namespace {

// Maps each step kind to the name QML uses; goTo and stepName both read it, so a new step needs
// its pair here.
constexpr std::array signInStepNames{
    std::pair{SignInViewModel::Step::Kind::choose, "choose"},
    std::pair{SignInViewModel::Step::Kind::signIn, "signIn"},
    std::pair{SignInViewModel::Step::Kind::signUp, "signUp"},
    std::pair{SignInViewModel::Step::Kind::forgot, "forgot"},
    std::pair{SignInViewModel::Step::Kind::forgotUsername, "forgotUsername"},
    std::pair{SignInViewModel::Step::Kind::pickUsername, "pickUsername"},
};

} // namespace

SignInViewModel::SignInViewModel(std::shared_ptr<Domain::AuthUseCases> auth, AccountEvents* events,
                                 std::shared_ptr<AppleSignInProvider> apple, std::shared_ptr<Support::Sleeper> sleeper,
                                 Support::Duration checkDelay, QObject* parent)
    : QObject(parent), m_auth(std::move(auth)), m_events(events), m_apple(std::move(apple)),
      m_sleeper(std::move(sleeper)), m_checkDelay(checkDelay)
{
    using Self = SignInViewModel;
    // needsTerms reads the agreement and the step, so either change re-emits needsTermsChanged.
    derive(this, {&Self::agreedToTermsChanged, &Self::stepChanged}, &Self::needsTermsChanged);
    // Every field canSubmit reads is listed, so the submit button rebinds on any of them.
    derive(this,
           {&Self::isWorkingChanged, &Self::stepChanged, &Self::usernameChanged, &Self::emailChanged,
            &Self::passwordChanged, &Self::agreedToTermsChanged, &Self::usernameCheckChanged},
           &Self::canSubmitChanged);
}

SignInViewModel::~SignInViewModel()
{
    *m_alive = false;
    m_checkPause.cancel();
}

// MARK: - Fields

void SignInViewModel::setStep(const Step& step)
{
    assign(this, m_step, step, &SignInViewModel::stepChanged);
}

void SignInViewModel::setUsername(const QString& username)
{
    assign(this, m_username, username, &SignInViewModel::usernameChanged);
}

void SignInViewModel::setEmail(const QString& email)
{
    assign(this, m_email, email, &SignInViewModel::emailChanged);
}

void SignInViewModel::setPassword(const QString& password)
{
    assign(this, m_password, password, &SignInViewModel::passwordChanged);
}

void SignInViewModel::setAgreedToTerms(bool agreed)
{
    assign(this, m_agreedToTerms, agreed, &SignInViewModel::agreedToTermsChanged);
}

void SignInViewModel::setError(const std::optional<QString>& error)
{
    assign(this, m_error, error, &SignInViewModel::errorChanged);
}

void SignInViewModel::setUsernameCheck(UsernameCheck check)
{
    assign(this, m_usernameCheck, check, &SignInViewModel::usernameCheckChanged);
}

void SignInViewModel::setIsWorking(bool working)
{
    assign(this, m_isWorking, working, &SignInViewModel::isWorkingChanged);
}

void SignInViewModel::setResetSent(bool sent)
{
    assign(this, m_resetSent, sent, &SignInViewModel::resetSentChanged);
}

void SignInViewModel::setFoundUsername(const std::optional<QString>& username)
{
    assign(this, m_foundUsername, username, &SignInViewModel::foundUsernameChanged);
}

void SignInViewModel::setSignedIn(const Domain::Account& account)
{
    // The token is stripped before the account is both stored and announced, so neither ever holds
    // it.
    const Domain::Account shown = account.withoutAccessToken();
    assign(this, m_signedIn, std::optional<Domain::Account>(shown), &SignInViewModel::signedInChanged);
    // events may be null; then only the local signed-in state changes.
    if (m_events)
        m_events->changed(shown);
}

bool SignInViewModel::needsTerms() const
{
    // Terms are asked for on the choose and sign-up steps only, until agreed.
    return !m_agreedToTerms && (m_step.kind == Step::Kind::choose || m_step.kind == Step::Kind::signUp);
}

bool SignInViewModel::canSubmit() const
{
    if (m_isWorking)
        return false;
    switch (m_step.kind) {
    case Step::Kind::choose:
        return false;
    case Step::Kind::signIn:
        return !m_username.isEmpty() && !m_password.isEmpty();
    case Step::Kind::signUp:
        // Password length counts graphemes, so an emoji counts as one toward the minimum; the
        // availability check blocks sign-up only when it answered taken.
        return m_agreedToTerms && m_usernameCheck != UsernameCheck::taken && !m_username.isEmpty()
            && !m_email.isEmpty() && Support::Text::graphemeCount(m_password) >= AccountRules::minimumPasswordLength;
    case Step::Kind::forgot:
        return !m_username.isEmpty() && !m_email.isEmpty();
    case Step::Kind::forgotUsername:
        return !m_email.isEmpty();
    case Step::Kind::pickUsername:
        // A username picked after Apple sign-in must be confirmed available first.
        return m_usernameCheck == UsernameCheck::available;
    }
    // Reached only for a value outside the enum.
    return false;
}

// MARK: - Navigation

void SignInViewModel::go(const Step& step)
{
    // Moving clears the error, the reset notice and the username check; the found username
    // survives only into the sign-in step, where it is shown.
    setStep(step);
    setError(std::nullopt);
    setResetSent(false);
    if (step.kind != Step::Kind::signIn)
        setFoundUsername(std::nullopt);
    setUsernameCheck(UsernameCheck::none);
}

void SignInViewModel::appleFailed()
{
    setError(text("Sign in with Apple didn't finish. Try again?"));
}

// MARK: - Username availability

Support::Task<void> SignInViewModel::checkUsername()
{
    // Whitespace is trimmed first, so "  bob " is checked as "bob" and a blank field resets the
    // check.
    const QString name = Support::Text::trimmedWhitespace(m_username);
    if (name.isEmpty()) {
        setUsernameCheck(UsernameCheck::none);
        co_return;
    }
    // Names breaking the local rules are marked invalid without asking the server.
    if (!AccountRules::isValidUsername(name)) {
        setUsernameCheck(UsernameCheck::invalid);
        co_return;
    }
    setUsernameCheck(UsernameCheck::checking);
    const auto alive = m_alive;
    std::optional<bool> available;
    try {
        available = co_await m_auth->isUsernameAvailable(name);
    } catch (...) {
        // Shown as no answer; a failed check never becomes an error text.
    }
    if (!*alive)
        co_return;
    // The user typed on: this answer is about a name no longer in the field.
    if (Support::Text::trimmedWhitespace(m_username) != name)
        co_return;
    // No answer returns the check to none rather than leaving "checking" shown.
    if (!available)
        setUsernameCheck(UsernameCheck::none);
    else
        setUsernameCheck(*available ? UsernameCheck::available : UsernameCheck::taken);
}

void SignInViewModel::usernameEdited()
{
    // Each edit cancels the earlier pause and starts another, so with a 500 ms delay, edits 100 ms
    // apart reach the server once, after the last edit.
    m_checkPause.cancel();
    // A fresh source is needed because the cancelled one stays cancelled.
    m_checkPause = Support::CancelSource();
    Support::spawn(checkAfterPause(m_checkPause.token()));
}

Support::Task<void> SignInViewModel::checkAfterPause(Support::CancelToken cancel)
{
    const auto alive = m_alive;
    try {
        co_await m_sleeper->sleep(m_checkDelay, cancel);
    } catch (const Support::CancellationError&) {
        co_return;
    }
    // A wait that ends without throwing is still stopped here if it was cancelled or the object is
    // gone.
    if (!*alive || cancel.isCancelled())
        co_return;
    co_await checkUsername();
}

// MARK: - Actions

void SignInViewModel::beginWork()
{
    setIsWorking(true);
    setError(std::nullopt);
}

void SignInViewModel::endWork(const std::exception_ptr& failure)
{
    // The failure text comes from accountFailureText with a connection hint as fallback; on
    // success the error stays cleared by beginWork.
    if (failure)
        setError(accountFailureText(failure, text("Something went wrong. Check your connection and try again.")));
    setIsWorking(false);
}

Support::Task<void> SignInViewModel::submit()
{
    if (!canSubmit())
        co_return;
    const auto alive = m_alive;
    beginWork();
    // The step and fields are passed by value, so edits made while the request runs do not change
    // what is sent.
    const Support::Outcome outcome = co_await Support::outcomeOf(submitAction(m_step, m_username, m_email, m_password));
    const std::exception_ptr failure = outcome.failure;
    // If the object is gone, endWork is skipped and nothing is written.
    if (!*alive)
        co_return;
    endWork(failure);
}

Support::Task<void> SignInViewModel::submitAction(Step step, QString username, QString email, QString password)
{
    // After each await, throwIfViewModelGone checks the flag before any setter runs.
    const auto alive = m_alive;
    switch (step.kind) {
    case Step::Kind::choose:
        co_return;
    case Step::Kind::signIn: {
        const Domain::Account account = co_await m_auth->signIn(username, password);
        throwIfViewModelGone(alive);
        setSignedIn(account);
        co_return;
    }
    case Step::Kind::signUp: {
        const Domain::Account account = co_await m_auth->signUp(username, email, password);
        throwIfViewModelGone(alive);
        setSignedIn(account);
        co_return;
    }
    case Step::Kind::forgot:
        co_await m_auth->sendPasswordReset(email, username);
        throwIfViewModelGone(alive);
        setResetSent(true);
        co_return;
    case Step::Kind::forgotUsername: {
        const std::optional<QString> found = co_await m_auth->username(email);
        throwIfViewModelGone(alive);
        if (found) {
            // The found name fills the username field, and the sign-in step is opened showing it.
            setUsername(*found);
            go(Step::of(Step::Kind::signIn));
            setFoundUsername(found);
        } else {
            setError(text("No account uses that email. Sign up instead?"));
        }
        co_return;
    }
    case Step::Kind::pickUsername: {
        // A missing Apple credential falls back to a default-constructed one.
        const Domain::AppleSignIn apple = step.apple.value_or(Domain::AppleSignIn{});
        const Domain::Account account = co_await m_auth->signUp(username, apple, step.appleEmail);
        throwIfViewModelGone(alive);
        setSignedIn(account);
        co_return;
    }
    }
}

Support::Task<void> SignInViewModel::signedIn(Domain::AppleSignIn apple)
{
    // Apple sign-in is refused until the terms are agreed, with no request sent.
    if (!m_agreedToTerms) {
        setError(text("Agree to the terms first 👇"));
        co_return;
    }
    const auto alive = m_alive;
    beginWork();
    const Support::Outcome outcome = co_await Support::outcomeOf(appleAction(apple));
    const std::exception_ptr failure = outcome.failure;
    if (!*alive)
        co_return;
    endWork(failure);
}

Support::Task<void> SignInViewModel::appleAction(Domain::AppleSignIn apple)
{
    const auto alive = m_alive;
    const Domain::SignInResult result = co_await m_auth->signIn(apple);
    throwIfViewModelGone(alive);
    if (const auto* signedIn = std::get_if<Domain::SignInResult::SignedIn>(&result.value)) {
        setSignedIn(signedIn->account);
    } else if (const auto* needs = std::get_if<Domain::SignInResult::NeedsUsername>(&result.value)) {
        // The credential and email are carried into the pick-username step so its submit can
        // finish the sign-up.
        go(Step::pickUsername(apple, needs->email));
    } else if (const auto* taken = std::get_if<Domain::SignInResult::EmailHasAccount>(&result.value)) {
        // go clears the error, so the step changes before the message is set.
        go(Step::of(Step::Kind::signIn));
        setError(text("%1 already has an account. Sign in to it with its username and password.", taken->email));
    }
}

// MARK: - QML

void SignInViewModel::goTo(const QString& name)
{
    // Every pair is compared; an unknown name matches none and leaves the step unchanged.
    for (const auto& [kind, stepText] : signInStepNames) {
        // Picking a username needs the Apple credential, which only the flow itself can supply.
        if (name == QLatin1String(stepText) && kind != Step::Kind::pickUsername)
            go(Step::of(kind));
    }
}

void SignInViewModel::startSubmit()
{
    Support::spawn(submit());
}

QString SignInViewModel::stepName(Step::Kind kind)
{
    for (const auto& [candidate, name] : signInStepNames) {
        if (candidate == kind)
            return QString::fromLatin1(name);
    }
    // A kind missing from the table gives an empty name.
    return {};
}

QString SignInViewModel::usernameCheckName(UsernameCheck check)
{
    switch (check) {
    case UsernameCheck::none:
        return QStringLiteral("none");
    case UsernameCheck::checking:
        return QStringLiteral("checking");
    case UsernameCheck::available:
        return QStringLiteral("available");
    case UsernameCheck::taken:
        return QStringLiteral("taken");
    case UsernameCheck::invalid:
        return QStringLiteral("invalid");
    }
    // Reached only for a value outside the enum.
    return {};
}

QVariant SignInViewModel::errorForView() const
{
    // No error reaches QML as a null value.
    return optionalTextForView(m_error);
}

void SignInViewModel::setErrorForView(const QVariant& error)
{
    // A null value from QML clears the error.
    setError(optionalTextFromView(error));
}

QVariant SignInViewModel::foundUsernameForView() const
{
    // No found username reaches QML as a null value.
    return optionalTextForView(m_foundUsername);
}

} // namespace Presentation

/*
 * Runs sign-in, sign-up, Apple sign-in, account changes, sign-out and deletion. Each operation
 * validates and normalises its input, calls the AuthRepository, and records the resulting account
 * in the session through SessionRepository. Signing in or up ends in adopt, which folds a
 * temporary account into the new one and saves the session; leaving ends in replaceWithTemporary.
 * Every operation copies its shared pointers before its first wait, and validation failures throw
 * AccountError before the server is asked.
 */
#include "Domain/Accounts/AuthUseCases.h"

#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Support/Errors.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <QRandomGenerator>

namespace Domain {

namespace {

using AuthRefusal = AccountError::Kind;

QString normalisedAuthEmail(QStringView email)
{
    return Support::Text::lowercased(Support::Text::trimmedWhitespaceAndNewlines(email));
}

// Waits for a check whose answer no longer matters.
Support::Task<void> settleAuthCheck(Support::Task<bool> check)
{
    // Every exception from the check stops here, so only the other check's outcome reaches the
    // caller.
    try {
        co_await std::move(check);
    } catch (...) {
    }
}

Support::Task<void> rememberAppleQuietly(std::shared_ptr<AuthRepository> auth, AppleSignIn apple, QString email)
{
    // Cancellation still propagates; every other failure is dropped.
    try {
        co_await auth->rememberApple(std::move(apple), std::move(email));
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // Only helps the server match a later sign-in; the sign-in goes on without it.
    }
}

Support::Task<Session> requireRealAuthAccount(std::shared_ptr<SessionRepository> sessions)
{
    // A temporary account counts as not signed in.
    Session session = co_await sessions->restore();
    if (!session.account || session.account->isTemporary)
        throw AccountError(AuthRefusal::needsSignIn);
    co_return session;
}

} // namespace

AuthUseCasesImpl::AuthUseCasesImpl(std::shared_ptr<AuthRepository> auth, std::shared_ptr<SessionRepository> sessions)
    : m_auth(std::move(auth)), m_sessions(std::move(sessions))
{
}

QString AuthUseCasesImpl::randomPassword()
{
    // Six 32-bit words make 24 random bytes, which base64url encodes to 32 characters with no
    // padding, above minimumPasswordLength.
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Each operation holds its own references: the use case may go away while it waits.

Support::Task<Account> AuthUseCasesImpl::adopt(std::shared_ptr<SessionRepository> sessions, Session session,
                                               Account account)
{
    // Only a temporary account other than the new one is linked; signing into the same account, or
    // from a real one, just replaces session.account.
    if (session.account && session.account->isTemporary && session.account->id != account.id) {
        const QString temporaryId = session.account->id;
        try {
            co_await sessions->linkTemporary(temporaryId, account.id);
            session.unlinkedTemporaryId.reset();
        } catch (const Support::CancellationError&) {
            throw;
        } catch (...) {
            // The next launch tries again.
            session.unlinkedTemporaryId = temporaryId;
        }
    }
    // The new account is saved whether or not linking succeeded; a cancelled link leaves the
    // session unsaved.
    session.account = account;
    co_await sessions->save(session);
    co_return account;
}

Support::Task<Account> AuthUseCasesImpl::signIn(QString username, QString password)
{
    const auto auth = m_auth;
    const auto sessions = m_sessions;
    const QString name = Support::Text::trimmedWhitespaceAndNewlines(username);
    // Blank names or passwords are refused as wrongPassword without a server call; the password
    // itself is not trimmed.
    if (name.isEmpty() || password.isEmpty())
        throw AccountError(AuthRefusal::wrongPassword);
    // The session is read for its userId, which the server receives with the credentials.
    Session session = co_await sessions->restore();
    Account account = co_await auth->signIn(name, password, session.userId);
    co_return co_await adopt(sessions, std::move(session), std::move(account));
}

Support::Task<Account> AuthUseCasesImpl::signUpChecked(std::shared_ptr<AuthRepository> auth,
                                                       std::shared_ptr<SessionRepository> sessions, QString username,
                                                       QString email, QString password)
{
    const QString name = Support::Text::trimmedWhitespaceAndNewlines(username);
    const QString address = normalisedAuthEmail(email);
    // Checks run in the order user name, e-mail, password, so the first bad field decides the
    // refusal; e.g. a valid name with "a@b" gives invalidEmail.
    if (!AccountRules::isValidUsername(name))
        throw AccountError(AuthRefusal::invalidUsername);
    if (!AccountRules::isValidEmail(address))
        throw AccountError(AuthRefusal::invalidEmail);
    // Counted in characters: "abcde" (5) is weakPassword, "abcdef" (6) passes.
    if (Support::Text::graphemeCount(password) < AccountRules::minimumPasswordLength)
        throw AccountError(AuthRefusal::weakPassword);

    // Both checks run at once; the user name's answer decides first.
    Support::Task<bool> usernameCheck = auth->isUsernameAvailable(name);
    Support::Task<bool> emailCheck = auth->isEmailAvailable(address);
    std::exception_ptr failure;
    bool usernameFree = false;
    try {
        usernameFree = co_await std::move(usernameCheck);
    } catch (...) {
        failure = std::current_exception();
    }
    // When the user-name check fails or answers taken, the e-mail check is still awaited and its
    // result discarded; a thrown failure wins over usernameTaken.
    if (failure || !usernameFree) {
        co_await settleAuthCheck(std::move(emailCheck));
        if (failure)
            std::rethrow_exception(failure);
        throw AccountError(AuthRefusal::usernameTaken);
    }
    // emailTaken is only reported once the user name is known to be free.
    if (!co_await std::move(emailCheck))
        throw AccountError(AuthRefusal::emailTaken);

    Session session = co_await sessions->restore();
    Account account = co_await auth->signUp(name, address, password, session.userId);
    co_return co_await adopt(sessions, std::move(session), std::move(account));
}

Support::Task<Account> AuthUseCasesImpl::signUp(QString username, QString email, QString password)
{
    co_return co_await signUpChecked(m_auth, m_sessions, std::move(username), std::move(email), std::move(password));
}

Support::Task<SignInResult> AuthUseCasesImpl::signIn(AppleSignIn apple)
{
    const auto auth = m_auth;
    const auto sessions = m_sessions;
    // Remembered before the lookup; its failure does not stop the sign-in.
    if (apple.email)
        co_await rememberAppleQuietly(auth, apple, *apple.email);
    std::optional<Account> linked = co_await auth->appleAccount(apple);
    if (linked) {
        Session session = co_await sessions->restore();
        Account account = co_await adopt(sessions, std::move(session), std::move(*linked));
        // Saved on the device only after the account is adopted.
        co_await auth->saveAppleCredential(apple.identifier);
        co_return SignInResult{SignInResult::SignedIn{std::move(account)}};
    }
    // The Apple user identifier is no secret, so it never becomes a password.
    if (!apple.email)
        co_return SignInResult{
            // With no address, the placeholder "<identifier>@icloud.com" stands in.
            SignInResult::NeedsUsername{AccountRules::applePlaceholderEmail(apple.identifier), randomPassword()}};
    // Availability is asked for the normalised address, while the result carries the address as
    // Apple gave it.
    if (co_await auth->isEmailAvailable(normalisedAuthEmail(*apple.email)))
        co_return SignInResult{SignInResult::NeedsUsername{*apple.email, randomPassword()}};
    co_return SignInResult{SignInResult::EmailHasAccount{*apple.email}};
}

Support::Task<Account> AuthUseCasesImpl::signUp(QString username, AppleSignIn apple, QString email)
{
    const auto auth = m_auth;
    const auto sessions = m_sessions;
    // These users sign in through Apple: the account gets a password nobody knows.
    Account account = co_await signUpChecked(auth, sessions, std::move(username), email, randomPassword());
    // Lowercased but not trimmed, unlike the address signUpChecked stores.
    co_await rememberAppleQuietly(auth, apple, Support::Text::lowercased(email));
    co_await auth->saveAppleCredential(apple.identifier);
    co_return account;
}

Support::Task<bool> AuthUseCasesImpl::isUsernameAvailable(QString username)
{
    const auto auth = m_auth;
    // The name is not trimmed here, so a leading space makes it invalidUsername.
    if (!AccountRules::isValidUsername(username))
        throw AccountError(AuthRefusal::invalidUsername);
    co_return co_await auth->isUsernameAvailable(username);
}

Support::Task<bool> AuthUseCasesImpl::isEmailAvailable(QString email)
{
    const auto auth = m_auth;
    co_return co_await auth->isEmailAvailable(normalisedAuthEmail(email));
}

Support::Task<void> AuthUseCasesImpl::sendPasswordReset(QString email, QString username)
{
    const auto auth = m_auth;
    const QString address = normalisedAuthEmail(email);
    if (!AccountRules::isValidEmail(address))
        throw AccountError(AuthRefusal::invalidEmail);
    // The user name is only trimmed, not validated.
    co_await auth->sendPasswordReset(address, Support::Text::trimmedWhitespaceAndNewlines(username));
}

Support::Task<std::optional<QString>> AuthUseCasesImpl::username(QString email)
{
    const auto auth = m_auth;
    const QString address = normalisedAuthEmail(email);
    if (!AccountRules::isValidEmail(address))
        throw AccountError(AuthRefusal::invalidEmail);
    co_return co_await auth->username(address);
}

Support::Task<Account> AuthUseCasesImpl::changeUsername(QString username)
{
    const auto auth = m_auth;
    const auto sessions = m_sessions;
    // The account check comes before validation, so a temporary account gets needsSignIn even for
    // a bad name.
    Session session = co_await requireRealAuthAccount(sessions);
    const QString name = Support::Text::trimmedWhitespaceAndNewlines(username);
    if (!AccountRules::isValidUsername(name))
        throw AccountError(AuthRefusal::invalidUsername);
    co_await auth->changeUsername(name, session.account->id);
    // The stored session changes only after the server accepted the new name.
    Account account = *session.account;
    account.username = name;
    session.account = account;
    co_await sessions->save(std::move(session));
    co_return account;
}

Support::Task<void> AuthUseCasesImpl::changePassword(QString current, QString newPassword)
{
    const auto auth = m_auth;
    co_await requireRealAuthAccount(m_sessions);
    // The current password is only checked for being non-empty; the server judges it.
    if (current.isEmpty())
        throw AccountError(AuthRefusal::wrongPassword);
    if (Support::Text::graphemeCount(newPassword) < AccountRules::minimumPasswordLength)
        throw AccountError(AuthRefusal::weakPassword);
    co_await auth->changePassword(current, newPassword);
}

Support::Task<Account> AuthUseCasesImpl::replaceWithTemporary(std::shared_ptr<SessionRepository> sessions)
{
    Session session = co_await sessions->restore();
    Account temporary = co_await sessions->createTemporaryAccount(session.userId);
    session.account = temporary;
    // A temporary account still waiting to be linked belongs to the user who left: it must never be linked
    // into whoever signs in next.
    session.unlinkedTemporaryId.reset();
    co_await sessions->save(std::move(session));
    // The Apple credential is forgotten only after the new session is saved.
    co_await sessions->forgetAppleCredential();
    co_return temporary;
}

Support::Task<Account> AuthUseCasesImpl::signOut()
{
    co_return co_await replaceWithTemporary(m_sessions);
}

Support::Task<Account> AuthUseCasesImpl::deleteAccount()
{
    const auto auth = m_auth;
    const auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    // Any account may be deleted, temporary ones included; only a missing account is refused.
    if (!session.account)
        throw AccountError(AuthRefusal::needsSignIn);
    co_await auth->deleteAccount();
    // After the server deletes the account, the device moves to a fresh temporary one.
    co_return co_await replaceWithTemporary(sessions);
}

} // namespace Domain

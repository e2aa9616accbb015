#pragma once

#include "Domain/Accounts/AuthRepository.h"
#include "Domain/Accounts/SessionRepository.h"

#include <memory>

namespace Domain {

// Every operation on the signed-in identity. Refusals of the user's input are AccountErrors, raised before
// anything is sent; the repositories' failures pass through unchanged.
class AuthUseCases {
public:
    virtual ~AuthUseCases() = default;
    virtual Support::Task<Account> signIn(QString username, QString password) = 0;
    virtual Support::Task<Account> signUp(QString username, QString email, QString password) = 0;
    virtual Support::Task<SignInResult> signIn(AppleSignIn apple) = 0;
    virtual Support::Task<Account> signUp(QString username, AppleSignIn apple, QString email) = 0;
    virtual Support::Task<bool> isUsernameAvailable(QString username) = 0;
    virtual Support::Task<bool> isEmailAvailable(QString email) = 0;
    virtual Support::Task<void> sendPasswordReset(QString email, QString username) = 0;
    virtual Support::Task<std::optional<QString>> username(QString email) = 0;
    virtual Support::Task<Account> changeUsername(QString username) = 0;
    virtual Support::Task<void> changePassword(QString current, QString newPassword) = 0;
    // Both give the new temporary account the device uses from then on.
    virtual Support::Task<Account> signOut() = 0;
    virtual Support::Task<Account> deleteAccount() = 0;
};

class AuthUseCasesImpl final : public AuthUseCases {
public:
    AuthUseCasesImpl(std::shared_ptr<AuthRepository> auth, std::shared_ptr<SessionRepository> sessions);

    // A password nobody can guess, from the system's random source (192 bits), for accounts made through
    // Apple sign-in, whose users never type one. Never stored or logged here.
    static QString randomPassword();

    Support::Task<Account> signIn(QString username, QString password) override;
    Support::Task<Account> signUp(QString username, QString email, QString password) override;
    Support::Task<SignInResult> signIn(AppleSignIn apple) override;
    Support::Task<Account> signUp(QString username, AppleSignIn apple, QString email) override;
    Support::Task<bool> isUsernameAvailable(QString username) override;
    Support::Task<bool> isEmailAvailable(QString email) override;
    Support::Task<void> sendPasswordReset(QString email, QString username) override;
    Support::Task<std::optional<QString>> username(QString email) override;
    Support::Task<Account> changeUsername(QString username) override;
    Support::Task<void> changePassword(QString current, QString newPassword) override;
    Support::Task<Account> signOut() override;
    Support::Task<Account> deleteAccount() override;

private:
    static Support::Task<Account> adopt(std::shared_ptr<SessionRepository> sessions, Session session, Account account);
    static Support::Task<Account> signUpChecked(std::shared_ptr<AuthRepository> auth,
                                                std::shared_ptr<SessionRepository> sessions, QString username,
                                                QString email, QString password);
    static Support::Task<Account> replaceWithTemporary(std::shared_ptr<SessionRepository> sessions);

    std::shared_ptr<AuthRepository> m_auth;
    std::shared_ptr<SessionRepository> m_sessions;
};

} // namespace Domain

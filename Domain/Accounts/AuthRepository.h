#pragma once

#include "Domain/Accounts/AppleSignIn.h"
#include "Support/Async/Task.h"

#include <optional>

namespace Domain {

// The server's account endpoints, and the device's memory of the Apple user identifier. Implemented by the
// data layer; failures are passed on by the use cases unchanged.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual Support::Task<Account> signIn(QString username, QString password, qint64 userId) = 0;
    virtual Support::Task<Account> signUp(QString username, QString email, QString password, qint64 userId) = 0;
    virtual Support::Task<bool> isUsernameAvailable(QString username) = 0;
    virtual Support::Task<bool> isEmailAvailable(QString email) = 0;
    virtual Support::Task<void> sendPasswordReset(QString email, QString username) = 0;
    virtual Support::Task<std::optional<QString>> username(QString email) = 0;
    // The account linked to this Apple sign-in on the server, or none.
    virtual Support::Task<std::optional<Account>> appleAccount(AppleSignIn signIn) = 0;
    // Tells the server which address belongs to this Apple sign-in.
    virtual Support::Task<void> rememberApple(AppleSignIn signIn, QString email) = 0;
    // Remembers the identifier on the device for the credential check. Never fails.
    virtual Support::Task<void> saveAppleCredential(QString identifier) = 0;
    virtual Support::Task<void> changeUsername(QString username, QString accountId) = 0;
    virtual Support::Task<void> changePassword(QString current, QString newPassword) = 0;
    // Deletes the signed-in account on the server.
    virtual Support::Task<void> deleteAccount() = 0;
};

} // namespace Domain

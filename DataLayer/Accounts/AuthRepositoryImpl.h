#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Accounts/KeychainStore.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Accounts/AuthRepository.h"

#include <memory>

namespace DataLayer {

// Whether a user name or an address is still free.
struct AvailabilityDTO {
    FlexibleBool available;
    static AvailabilityDTO fromJson(const QJsonValue& json);
};

// The user name registered for an address, where there is one.
struct UsernameLookupDTO {
    std::optional<QString> username;
    static UsernameLookupDTO fromJson(const QJsonValue& json);
};

// Sign-in, sign-up and the other account endpoints of the server, and the device's memory of the Apple user
// identifier. Passwords travel only in their encrypted form, beside the app key (`encryptedPassword`).
class AuthRepositoryImpl final : public Domain::AuthRepository {
public:
    // `appKey` is the deployment's key agreed with the server; the composition root reads it from the bundle.
    AuthRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<SecureStoring> secureStore, QString appKey);

    // Any refusal by the server is a wrong password (Domain::AccountError).
    Support::Task<Domain::Account> signIn(QString username, QString password, qint64 userId) override;
    Support::Task<Domain::Account> signUp(QString username, QString email, QString password, qint64 userId) override;
    Support::Task<bool> isUsernameAvailable(QString username) override;
    Support::Task<bool> isEmailAvailable(QString email) override;
    Support::Task<void> sendPasswordReset(QString email, QString username) override;
    // None also when the server refuses the lookup.
    Support::Task<std::optional<QString>> username(QString email) override;
    // Asks with the identity token first, then without it: the server may have failed to check the token.
    Support::Task<std::optional<Domain::Account>> appleAccount(Domain::AppleSignIn signIn) override;
    Support::Task<void> rememberApple(Domain::AppleSignIn signIn, QString email) override;
    Support::Task<void> saveAppleCredential(QString identifier) override;
    Support::Task<void> changeUsername(QString username, QString accountId) override;
    // A refusal with code 401 is a wrong current password.
    Support::Task<void> changePassword(QString current, QString newPassword) override;
    Support::Task<void> deleteAccount() override;

private:
    // The row the server links to the identifier, or none when it refuses.
    static Support::Task<std::optional<UserRowDTO>> appleLookup(std::shared_ptr<MemeAPI> api, QString identifier,
                                                                std::optional<QString> identityToken);

    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<SecureStoring> m_secureStore;
    QString m_appKey;
};

} // namespace DataLayer

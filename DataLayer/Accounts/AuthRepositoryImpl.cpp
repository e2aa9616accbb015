/*
 * Implements account operations against the API. Each builds an APIRequest before suspending,
 * awaits api->send, then decodes an envelope or checks the status. Passwords are encrypted with
 * the app key and sent with it. Server refusals become AccountError only where a caller needs that
 * distinction: wrongPassword on sign-in and password change. Apple sign-in looks an account up by
 * identifier and registers one. The identifier is saved in the secure store under
 * AppleCredentialItem, where AppleCredentialChecker reads it.
 */
#include "DataLayer/Accounts/AuthRepositoryImpl.h"

#include "DataLayer/Accounts/AppleCredentialChecker.h"
#include "DataLayer/Accounts/PasswordCipher.h"
#include "DataLayer/Api/Envelope.h"
#include "Domain/Accounts/AccountError.h"

namespace DataLayer {

AvailabilityDTO AvailabilityDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("AvailabilityDTO"));
    // "available" is required; a reply without it fails to decode.
    return AvailabilityDTO{Wire::required<FlexibleBool>(object, QStringLiteral("available"))};
}

UsernameLookupDTO UsernameLookupDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("UsernameLookupDTO"));
    // "username" may be missing, which gives an empty lookup.
    return UsernameLookupDTO{Wire::optional<QString>(object, QStringLiteral("username"))};
}

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<SecureStoring> secureStore,
                                       QString appKey)
    : m_api(std::move(api)), m_secureStore(std::move(secureStore)), m_appKey(std::move(appKey))
{
}

// Every coroutine copies what it needs before its first suspension; requests are built before co_await
// (GCC 12 mishandles braced temporaries inside a co_await expression).

Support::Task<Domain::Account> AuthRepositoryImpl::signIn(QString username, QString password, qint64 userId)
{
    // The username is lowercased for login only; sign-up sends it as typed. The id goes out as
    // "user_id" here but as "userId" on sign-up.
    const auto api = m_api;
    APIRequest request = APIRequest::post(QStringLiteral("account/login.php"),
                                          {{QStringLiteral("username"), username.toLower()},
                                           {QStringLiteral("password"), encryptedPassword(password, m_appKey)},
                                           {QStringLiteral("key"), m_appKey},
                                           {QStringLiteral("deviceToken"), QString()},
                                           {QStringLiteral("user_id"), userId}});
    // Any server-kind APIError, whatever its code, becomes wrongPassword. Transport errors and any
    // other kinds propagate unchanged.
    bool refused = false;
    std::optional<Domain::Account> account;
    try {
        const QByteArray answer = co_await api->send(std::move(request));
        account = mapAccount(decodeEnvelope<AccountDTO>(answer));
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server)
            throw;
        refused = true;
    }
    if (refused)
        throw Domain::AccountError(Domain::AccountError::Kind::wrongPassword);
    // Reached only when send and decoding both succeeded, so account holds a value.
    co_return std::move(*account);
}

Support::Task<Domain::Account> AuthRepositoryImpl::signUp(QString username, QString email, QString password,
                                                          qint64 userId)
{
    const auto api = m_api;
    APIRequest request = APIRequest::post(QStringLiteral("account/signup.php"),
                                          {{QStringLiteral("username"), username},
                                           {QStringLiteral("email"), email},
                                           {QStringLiteral("password"), encryptedPassword(password, m_appKey)},
                                           {QStringLiteral("key"), m_appKey},
                                           {QStringLiteral("userId"), userId},
                                           {QStringLiteral("deviceToken"), QString()}});
    // Every failure propagates as is; sign-up translates no server refusals.
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapAccount(decodeEnvelope<AccountDTO>(answer));
}

Support::Task<bool> AuthRepositoryImpl::isUsernameAvailable(QString username)
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(QStringLiteral("account/username_availability.php"),
                                         {{QStringLiteral("username"), username}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<AvailabilityDTO>(answer).available.value;
}

Support::Task<bool> AuthRepositoryImpl::isEmailAvailable(QString email)
{
    const auto api = m_api;
    APIRequest request =
        APIRequest::get(QStringLiteral("account/email_availability.php"), {{QStringLiteral("email"), email}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<AvailabilityDTO>(answer).available.value;
}

Support::Task<void> AuthRepositoryImpl::sendPasswordReset(QString email, QString username)
{
    const auto api = m_api;
    // networkOnly keeps the reset from being answered out of cache.
    APIRequest request = APIRequest::get(QStringLiteral("account/forgot.php"),
                                         {{QStringLiteral("email"), email}, {QStringLiteral("username"), username}},
                                         APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    // No data is read from the answer; only checkStatus decides success.
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<std::optional<QString>> AuthRepositoryImpl::username(QString email)
{
    const auto api = m_api;
    APIRequest request =
        APIRequest::get(QStringLiteral("account/lookup_username.php"), {{QStringLiteral("email"), email}});
    const QByteArray answer = co_await api->send(std::move(request));
    // A server-kind error while decoding means no username. Errors from send itself are outside
    // this try and propagate.
    std::optional<UsernameLookupDTO> lookup;
    try {
        lookup = decodeEnvelopeIfPresent<UsernameLookupDTO>(answer);
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server)
            throw;
        co_return std::nullopt;
    }
    // No envelope, or an envelope without "username", both give none.
    co_return lookup ? lookup->username : std::nullopt;
}

// Takes the API explicitly so appleAccount can pass its own copy. The identity token is sent only
// when one is given.
Support::Task<std::optional<UserRowDTO>> AuthRepositoryImpl::appleLookup(std::shared_ptr<MemeAPI> api,
                                                                         QString identifier,
                                                                         std::optional<QString> identityToken)
{
    APIRequest::Query query{{QStringLiteral("apple_identifier"), identifier}};
    if (identityToken)
        query.insert(QStringLiteral("identity_token"), *identityToken);
    APIRequest request = APIRequest::get(QStringLiteral("apple_sign_in/lookup.php"), std::move(query));
    const QByteArray answer = co_await api->send(std::move(request));
    try {
        // A reply that reads as a non-success status means no account. A reply that is not a bare
        // status falls through to the envelope decode, which may throw.
        if (!decodeJSON<StatusOnlyDTO>(answer).status.isSuccess())
            co_return std::nullopt;
    } catch (const APIError&) {
        // Not a status: the envelope reader below decides.
    }
    co_return decodeEnvelope<UserRowDTO>(answer);
}

// With a token, looks up with it first, then retries without it when that finds no account.
// Example: a row without an account under the token triggers the plain identifier lookup. Without
// a token, only the plain lookup runs.
Support::Task<std::optional<Domain::Account>> AuthRepositoryImpl::appleAccount(Domain::AppleSignIn signIn)
{
    const auto api = m_api;
    std::optional<UserRowDTO> row;
    if (signIn.identityToken)
        row = co_await appleLookup(api, signIn.identifier, signIn.identityToken);
    if (!row || !row->account)
        row = co_await appleLookup(api, signIn.identifier, std::nullopt);
    if (!row || !row->account)
        co_return std::nullopt;
    co_return mapAccount(*row->account);
}

Support::Task<void> AuthRepositoryImpl::rememberApple(Domain::AppleSignIn signIn, QString email)
{
    const auto api = m_api;
    APIRequest::Body body{{QStringLiteral("apple_identifier"), signIn.identifier}, {QStringLiteral("email"), email}};
    if (signIn.identityToken)
        body.insert(QStringLiteral("identity_token"), *signIn.identityToken);
    APIRequest request = APIRequest::post(QStringLiteral("apple_sign_in/add.php"), std::move(body));
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> AuthRepositoryImpl::saveAppleCredential(QString identifier)
{
    // Stored synchronously; the task completes without suspending.
    m_secureStore->set(identifier, AppleCredentialItem::service, AppleCredentialItem::account);
    co_return;
}

Support::Task<void> AuthRepositoryImpl::changeUsername(QString username, QString accountId)
{
    const auto api = m_api;
    // Sent as query parameters, like the password reset, over the network only.
    APIRequest request = APIRequest::get(
        QStringLiteral("account/change_username.php"),
        {{QStringLiteral("account_id"), accountId}, {QStringLiteral("username"), username}},
        APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> AuthRepositoryImpl::changePassword(QString current, QString newPassword)
{
    const auto api = m_api;
    APIRequest request =
        APIRequest::post(QStringLiteral("account/change_password.php"),
                         {{QStringLiteral("current_password"), encryptedPassword(current, m_appKey)},
                          {QStringLiteral("new_password"), encryptedPassword(newPassword, m_appKey)},
                          {QStringLiteral("key"), m_appKey}});
    // Only a server error with code 401 means the current password was wrong. Other server codes
    // still propagate as APIError, which is stricter than signIn.
    bool wrongPassword = false;
    try {
        checkStatus(co_await api->send(std::move(request)));
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server || error.code() != 401)
            throw;
        wrongPassword = true;
    }
    if (wrongPassword)
        throw Domain::AccountError(Domain::AccountError::Kind::wrongPassword);
}

Support::Task<void> AuthRepositoryImpl::deleteAccount()
{
    const auto api = m_api;
    // The body is empty; the request names no account itself.
    APIRequest request = APIRequest::post(QStringLiteral("account/delete_account.php"), {});
    checkStatus(co_await api->send(std::move(request)));
}

} // namespace DataLayer

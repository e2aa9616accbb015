/*
 * Reads and updates the signed-in account's privacy settings. Both calls take the account id from
 * viewer() while building the request. Both map the enveloped answer through mapPrivacy, which
 * fills missing fields with defaults.
 */
#include "DataLayer/Accounts/PrivacyRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "Domain/Accounts/AccountError.h"

namespace DataLayer {

PrivacyDTO PrivacyDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("PrivacyDTO"));
    return PrivacyDTO{Wire::optional<FlexibleString>(object, QStringLiteral("messages_from")),
                      Wire::optional<FlexibleBool>(object, QStringLiteral("discoverable"))};
}

Domain::AccountPrivacy mapPrivacy(const PrivacyDTO& dto)
{
    using Domain::AccountPrivacy;
    // The comparison is exact and case-sensitive. "Following", a missing value or any other text
    // all map to everyone, and a missing discoverable maps to true.
    const bool following = dto.messagesFrom && dto.messagesFrom->value == u"following";
    return AccountPrivacy{following ? AccountPrivacy::MessagesFrom::following : AccountPrivacy::MessagesFrom::everyone,
                          dto.discoverable ? dto.discoverable->value : true};
}

PrivacyRepositoryImpl::PrivacyRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

QString PrivacyRepositoryImpl::viewer() const
{
    const auto current = m_credentials->credentials();
    // The check runs while the request is being built, so with nobody signed in the call throws
    // AccountError and no request is sent.
    if (!current)
        throw Domain::AccountError(Domain::AccountError::Kind::needsSignIn);
    return current->accountId;
}

Support::Task<std::optional<Domain::AccountPrivacy>> PrivacyRepositoryImpl::privacy()
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(QStringLiteral("account/privacy/get.php"), {{QStringLiteral("account_id"), viewer()}});
    QByteArray answer;
    // Only an HTTP 404 turns into none. Every other error, including other HTTP codes and non-HTTP
    // failures, is rethrown.
    try {
        answer = co_await api->send(std::move(request));
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::http || error.code() != 404)
            throw;
        co_return std::nullopt;
    }
    co_return mapPrivacy(decodeEnvelope<PrivacyDTO>(answer));
}

Support::Task<Domain::AccountPrivacy> PrivacyRepositoryImpl::update(
    std::optional<Domain::AccountPrivacy::MessagesFrom> messagesFrom, std::optional<bool> discoverable)
{
    const auto api = m_api;
    // Only the fields given are sent; with neither, the body holds just the account id. The result
    // is mapped from the server's answer, not from the arguments.
    APIRequest::Body body{{QStringLiteral("account_id"), viewer()}};
    if (messagesFrom)
        body.insert(QStringLiteral("messages_from"), Domain::rawValue(*messagesFrom));
    if (discoverable)
        body.insert(QStringLiteral("discoverable"), *discoverable);
    APIRequest request = APIRequest::post(QStringLiteral("account/privacy/update.php"), std::move(body));
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapPrivacy(decodeEnvelope<PrivacyDTO>(answer));
}

} // namespace DataLayer

/*
 * Keeps the device session across launches and talks to the server about the device user and
 * accounts. restore and save both end in publish, which sets the API client's shared credentials
 * from the session's account, or clears them, and then mirrors the ids into the app group's
 * settings. Requests made after either call therefore carry that session's token. The other
 * methods each send one request and decode its reply.
 */
#include "DataLayer/Accounts/SessionRepositoryImpl.h"

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Accounts/AppleCredentialChecker.h"
#include "DataLayer/Api/Envelope.h"

namespace DataLayer {

DeviceUserDTO DeviceUserDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("device user"));
    // user_id is read with Wire::required; the two flags may be missing.
    return DeviceUserDTO{Wire::required<FlexibleInt>(object, QStringLiteral("user_id")),
                         Wire::optional<FlexibleBool>(object, QStringLiteral("accepted_eula")),
                         Wire::optional<FlexibleBool>(object, QStringLiteral("is_banned"))};
}

AppGroupSessionMirror::AppGroupSessionMirror(Platform::SettingsSuites suites, std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

void AppGroupSessionMirror::write(const Domain::Session& session) const
{
    // No suite name, or a suite that cannot be opened, means nothing is mirrored.
    if (!m_suiteName)
        return;
    const std::shared_ptr<Platform::Settings> shared = m_suites.suite(*m_suiteName);
    if (!shared)
        return;
    // A signed-out session removes account_id, so no stale account stays visible; user_id is
    // always written.
    if (session.account)
        shared->setText(QStringLiteral("account_id"), session.account->id);
    else
        shared->remove(QStringLiteral("account_id"));
    shared->setInteger(QStringLiteral("user_id"), session.userId);
}

SessionRepositoryImpl::Locations SessionRepositoryImpl::Locations::live(const Platform::Paths& paths)
{
    return Locations{paths.legacyDocuments(), paths.applicationSupport() + QStringLiteral("/Session"), std::nullopt,
                     Platform::Paths::groupIdentifier};
}

// Members are initialised in declaration order, so secureStore is copied into m_store and
// m_deviceIdentifiers before m_secureStore moves it.
SessionRepositoryImpl::SessionRepositoryImpl(std::shared_ptr<MemeAPI> api,
                                             std::shared_ptr<APICredentialsStore> credentials,
                                             std::shared_ptr<SecureStoring> secureStore,
                                             Platform::SettingsSuites suites, Locations locations,
                                             std::function<std::optional<QString>()> vendorIdentifier)
    : m_store(locations.applicationSupport + QStringLiteral("/session.json"), secureStore),
      m_legacy(locations.documents), m_api(std::move(api)),
      m_deviceIdentifiers(secureStore, suites, locations.defaultsSuite, std::move(vendorIdentifier)),
      m_mirror(suites, locations.appGroupSuite), m_credentials(std::move(credentials)),
      m_secureStore(std::move(secureStore))
{
}

void SessionRepositoryImpl::publish(const Domain::Session& session) const
{
    // Credentials are set before the mirror is written.
    if (session.account)
        m_credentials->set(APICredentials{session.account->id, session.account->accessToken, session.userId});
    else
        m_credentials->set(std::nullopt);
    m_mirror.write(session);
}

Support::Task<Domain::Session> SessionRepositoryImpl::restore()
{
    if (std::optional<Domain::Session> stored = m_store.load()) {
        publish(*stored);
        co_return std::move(*stored);
    }
    // The old app's archive is read only while there is no usable session file; it is left in place.
    if (std::optional<Domain::Session> legacy = m_legacy.session()) {
        // The legacy session is written to the session file, so the next launch loads the file
        // instead of the archive.
        m_store.save(*legacy);
        publish(*legacy);
        co_return std::move(*legacy);
    }
    const Domain::Session empty;
    // Publishing the empty session clears any credentials set earlier.
    publish(empty);
    co_return empty;
}

Support::Task<void> SessionRepositoryImpl::save(Domain::Session session)
{
    // The session file is written before the session is published.
    m_store.save(session);
    publish(session);
    co_return;
}

Support::Task<Domain::DeviceUser> SessionRepositoryImpl::fetchDeviceUser()
{
    const auto api = m_api;
    const QString identifier = m_deviceIdentifiers.identifier();
    // Requests are built before co_await: GCC 12 mishandles braced temporaries inside a co_await expression.
    APIRequest request = APIRequest::get(QStringLiteral("users/get.php"), {{QStringLiteral("user_identifier"), identifier}});
    const QByteArray answer = co_await api->send(std::move(request));
    const DeviceUserDTO user = decodeJSON<DeviceUserDTO>(answer);
    // A decoded user_id below 1, for example 0, still counts as a failure.
    if (user.userId.value < 1)
        throw APIError::decoding(QStringLiteral("users/get.php returned no user_id"));
    // A missing flag takes the value of a default FlexibleBool.
    co_return Domain::DeviceUser{user.userId.value, user.acceptedEula.value_or(FlexibleBool{}).value,
                                 user.isBanned.value_or(FlexibleBool{}).value};
}

Support::Task<Domain::Account> SessionRepositoryImpl::createTemporaryAccount(qint64 userId)
{
    const auto api = m_api;
    APIRequest request =
        APIRequest::get(QStringLiteral("account/create_temp.php"), {{QStringLiteral("user_id"), QString::number(userId)}},
                        APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapAccount(decodeEnvelope<AccountDTO>(answer));
}

Support::Task<Domain::Account> SessionRepositoryImpl::fetchAccount(QString id)
{
    const auto api = m_api;
    // Uses the fallBackToCache policy.
    APIRequest request = APIRequest::get(QStringLiteral("account/get.php"), {{QStringLiteral("account_id"), id}},
                                         APIRequest::CachePolicy::fallBackToCache);
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapAccount(decodeEnvelope<AccountDTO>(answer));
}

Support::Task<void> SessionRepositoryImpl::linkTemporary(QString temporaryId, QString accountId)
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(
        QStringLiteral("account/link_temp_to_real_account.php"),
        {{QStringLiteral("temp_account_id"), temporaryId}, {QStringLiteral("account_id"), accountId}},
        APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    // The reply is ignored; only a failure of send itself is reported.
    co_await api->send(std::move(request));
}

Support::Task<void> SessionRepositoryImpl::forgetAppleCredential()
{
    // Setting nullopt under the Apple credential item's service and account clears that entry in
    // the secure store.
    m_secureStore->set(std::nullopt, AppleCredentialItem::service, AppleCredentialItem::account);
    co_return;
}

} // namespace DataLayer

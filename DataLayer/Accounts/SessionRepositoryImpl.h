#pragma once

#include "DataLayer/Accounts/SessionStore.h"
#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Archive/LegacySessionReader.h"
#include "Domain/Accounts/SessionRepository.h"
#include "Platform/Paths.h"
#include "Platform/Settings.h"

#include <functional>
#include <memory>

namespace DataLayer {

// The server's record of the device user.
struct DeviceUserDTO {
    FlexibleInt userId;
    std::optional<FlexibleBool> acceptedEula;
    std::optional<FlexibleBool> isBanned;
    static DeviceUserDTO fromJson(const QJsonValue& json);
};

// Puts the session's account and device user ids into the settings suite the app group shares, so the
// extensions know who is signed in. Nothing without a suite, or when the suite cannot be opened.
class AppGroupSessionMirror {
public:
    AppGroupSessionMirror(Platform::SettingsSuites suites, std::optional<QString> suiteName);
    void write(const Domain::Session& session) const;

private:
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

// The device session across launches: the session file (else the old app's archive, else an empty session),
// the access token in the secure store, and after every restore and save the session published to the API
// client's credentials and the app group's settings.
class SessionRepositoryImpl final : public Domain::SessionRepository {
public:
    struct Locations {
        // The old app's documents folder, holding its archive.
        QString documents;
        // The folder of "session.json".
        QString applicationSupport;
        // The settings suite of the device identifier; none: the standard settings.
        std::optional<QString> defaultsSuite;
        // The app group's settings suite; none: no mirroring.
        std::optional<QString> appGroupSuite;

        static Locations live(const Platform::Paths& paths);
    };

    SessionRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                          std::shared_ptr<SecureStoring> secureStore, Platform::SettingsSuites suites,
                          Locations locations, std::function<std::optional<QString>()> vendorIdentifier = {});

    Support::Task<Domain::Session> restore() override;
    Support::Task<void> save(Domain::Session session) override;
    Support::Task<Domain::DeviceUser> fetchDeviceUser() override;
    Support::Task<Domain::Account> createTemporaryAccount(qint64 userId) override;
    Support::Task<Domain::Account> fetchAccount(QString id) override;
    Support::Task<void> linkTemporary(QString temporaryId, QString accountId) override;
    Support::Task<void> forgetAppleCredential() override;

private:
    void publish(const Domain::Session& session) const;

    SessionStore m_store;
    LegacySessionReader m_legacy;
    std::shared_ptr<MemeAPI> m_api;
    DeviceIdentifierStore m_deviceIdentifiers;
    AppGroupSessionMirror m_mirror;
    std::shared_ptr<APICredentialsStore> m_credentials;
    std::shared_ptr<SecureStoring> m_secureStore;
};

} // namespace DataLayer

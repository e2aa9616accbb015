#pragma once

#include "DataLayer/Accounts/KeychainStore.h"
#include "Platform/Settings.h"
#include "Domain/Accounts/Session.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace DataLayer {

// Where the signed-in account's access token is kept: never in the session file.
struct SessionTokenItem {
    static inline const QString service = QStringLiteral("com.quorvel.daduzed.session");
};

// The session file "session.json", with the account's access token moved into the secure store. Main thread
// only; loads and saves run one at a time.
class SessionStore {
public:
    SessionStore(QString fileURL, std::shared_ptr<SecureStoring> secureStore);

    // None when the file is missing or cannot be read as a session. The token comes from the secure store.
    std::optional<Domain::Session> load() const;
    // Stores the token first, then the file without it, replaced in one step (a failed write keeps the old
    // file). Reports no failure.
    void save(const Domain::Session& session) const;

    QString fileURL() const { return m_fileURL; }

private:
    QString m_fileURL;
    std::shared_ptr<SecureStoring> m_secureStore;
};

// This device's identifier for the server, kept in the secure store and mirrored in the settings; a value found
// in only one of the two is copied into the other, the secure store's winning when both hold one. Without
// either, the platform's vendor identifier or else a new random upper-case UUID (never the host's machine id).
class DeviceIdentifierStore {
public:
    static inline const QString key = QStringLiteral("kDeviceUIDKey");

    DeviceIdentifierStore(std::shared_ptr<SecureStoring> secureStore, Platform::SettingsSuites suites,
                          std::optional<QString> defaultsSuite,
                          std::function<std::optional<QString>()> vendorIdentifier = {});

    QString identifier() const;

private:
    std::shared_ptr<SecureStoring> m_secureStore;
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_defaultsSuite;
    std::function<std::optional<QString>()> m_vendorIdentifier;
};

} // namespace DataLayer

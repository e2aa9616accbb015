#pragma once

#include "Domain/Accounts/Account.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

namespace Domain {

// Who this device is for the server, and which account it uses.
struct Session {
    // The device user's id; 0 while the device has none.
    qint64 userId = 0;
    // Temporary or real; absent when the device has none.
    std::optional<Account> account;
    bool acceptedEula = false;
    bool isBanned = false;
    std::optional<QString> deviceToken;
    QSet<QString> preferredLanguages;
    // A temporary account that still has to be linked into the signed-in one.
    std::optional<QString> unlinkedTemporaryId;

    bool needsDeviceUser() const { return userId == 0; }
    // Only a real account counts: a temporary one is not signed in.
    bool isSignedIn() const { return account && !account->isTemporary; }

    // The stored form. The account keeps its access token here; the session store takes it out first.
    QJsonObject toJson() const;
    static Session fromJson(const QJsonValue& value);

    bool operator==(const Session&) const = default;
};

// The server's record of the device user.
struct DeviceUser {
    qint64 id = 0;
    bool acceptedEula = false;
    bool isBanned = false;
    bool operator==(const DeviceUser&) const = default;
};

} // namespace Domain

#pragma once

#include "Domain/App/PushRegistration.h"
#include "Support/Async/Task.h"

#include <QString>
#include <optional>

namespace Domain {

// The device's push token and the last registration sent. One shared object: every holder sees the same
// values.
class PushTokenStore {
public:
    virtual ~PushTokenStore() = default;
    virtual std::optional<PushRegistration> lastRegistration() const = 0;
    virtual void setLastRegistration(std::optional<PushRegistration> registration) = 0;
    // The latest token the system gave, in hexadecimal.
    virtual std::optional<QString> deviceToken() const = 0;
    virtual void setDeviceToken(std::optional<QString> token) = 0;
    // The running app's version.
    virtual QString appVersion() const = 0;
    // The signed-in account's id, or none.
    virtual Support::Task<std::optional<QString>> accountId() = 0;
};

} // namespace Domain

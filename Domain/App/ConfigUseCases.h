#pragma once

#include "Domain/App/AppConfig.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <memory>
#include <optional>

namespace Domain {

// The source of the remote configuration; the containing app supplies it.
class ConfigRepository {
public:
    virtual ~ConfigRepository() = default;
    // The configuration to use when no fetched one came in time; must not wait on the network.
    virtual Support::Task<AppConfig> current() = 0;
    // The remote configuration, or none; a failure counts as none.
    virtual Support::Task<std::optional<AppConfig>> fetch() = 0;
    // Whether remote values from an earlier fetch are on the device (false on a first launch).
    virtual Support::Task<bool> hasRemoteValues();
};

class ConfigUseCases {
public:
    virtual ~ConfigUseCases() = default;
    // The fetched configuration when it comes within the limit (the longer one on a first launch), else the
    // repository's current one. Never fails.
    virtual Support::Task<AppConfig> load(Support::Duration timeout, Support::Duration firstLaunchTimeout) = 0;
    Support::Task<AppConfig> load(Support::Duration timeout);
};

class ConfigUseCasesImpl final : public ConfigUseCases {
public:
    // The limit is waited on `sleeper`, a monotonic clock.
    explicit ConfigUseCasesImpl(std::shared_ptr<ConfigRepository> repository,
                                std::shared_ptr<Support::Sleeper> sleeper = std::make_shared<Support::SystemSleeper>());

    using ConfigUseCases::load;
    Support::Task<AppConfig> load(Support::Duration timeout, Support::Duration firstLaunchTimeout) override;

    const std::shared_ptr<ConfigRepository>& repository() const { return m_repository; }

private:
    std::shared_ptr<ConfigRepository> m_repository;
    std::shared_ptr<Support::Sleeper> m_sleeper;
};

} // namespace Domain

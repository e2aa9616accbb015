#pragma once

#include "Domain/Accounts/AccountPrivacy.h"
#include "Support/Async/Task.h"

#include <memory>
#include <optional>

namespace Domain {

// The signed-in user's privacy settings on the server. Implemented by the data layer.
class PrivacyRepository {
public:
    virtual ~PrivacyRepository() = default;
    // None when the server gives none.
    virtual Support::Task<std::optional<AccountPrivacy>> privacy() = 0;
    // An absent argument leaves that setting as it is; gives the settings after the change.
    virtual Support::Task<AccountPrivacy> update(std::optional<AccountPrivacy::MessagesFrom> messagesFrom,
                                                 std::optional<bool> discoverable) = 0;
};

class PrivacyUseCases {
public:
    virtual ~PrivacyUseCases() = default;
    virtual Support::Task<std::optional<AccountPrivacy>> privacy() = 0;
    virtual Support::Task<AccountPrivacy> setMessagesFrom(AccountPrivacy::MessagesFrom messagesFrom) = 0;
    virtual Support::Task<AccountPrivacy> setDiscoverable(bool discoverable) = 0;
};

// Each change sends only its own setting, so it never overwrites the other with a stale value.
class PrivacyUseCasesImpl final : public PrivacyUseCases {
public:
    explicit PrivacyUseCasesImpl(std::shared_ptr<PrivacyRepository> repository);

    Support::Task<std::optional<AccountPrivacy>> privacy() override;
    Support::Task<AccountPrivacy> setMessagesFrom(AccountPrivacy::MessagesFrom messagesFrom) override;
    Support::Task<AccountPrivacy> setDiscoverable(bool discoverable) override;

private:
    std::shared_ptr<PrivacyRepository> m_repository;
};

} // namespace Domain

#pragma once

#include "Domain/App/DeepLink.h"
#include "Domain/App/SharedItem.h"
#include "Support/Async/Task.h"

#include <memory>
#include <optional>

namespace Domain {

class SharingUseCases {
public:
    virtual ~SharingUseCases() = default;
    // The waiting item with that id, taken out of the store; none when there is none.
    virtual Support::Task<std::optional<SharedItem>> take(QString id) = 0;
    // The link of an item that was stored but whose link was never opened; the item stays waiting.
    virtual Support::Task<std::optional<DeepLink>> unopenedLink() = 0;
};

class SharingUseCasesImpl final : public SharingUseCases {
public:
    // Without a repository (no shared container) nothing is ever waiting.
    explicit SharingUseCasesImpl(std::shared_ptr<SharedItemRepository> repository);

    Support::Task<std::optional<SharedItem>> take(QString id) override;
    Support::Task<std::optional<DeepLink>> unopenedLink() override;

private:
    std::shared_ptr<SharedItemRepository> m_repository;
};

} // namespace Domain

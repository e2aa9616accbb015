#pragma once

#include "Platform/SecureStore.h"

#include <QString>
#include <memory>
#include <optional>

namespace DataLayer {

// The data layer's secrets and identifiers: items keyed by (service, account), each one text. Never fails
// towards the caller: an item that cannot be read is missing.
class SecureStoring {
public:
    virtual ~SecureStoring() = default;
    virtual std::optional<QString> string(const QString& service, const QString& account) const = 0;
    // Stores the text for the pair, or removes the item when the text is absent.
    virtual void set(const std::optional<QString>& text, const QString& service, const QString& account) = 0;
};

// The items kept in the platform's secure store (sealed files whose names are hashes of the pair, so neither
// the secrets nor the service and account names appear on disk).
class KeychainStore final : public SecureStoring {
public:
    explicit KeychainStore(std::shared_ptr<Platform::SecureStore> store);

    std::optional<QString> string(const QString& service, const QString& account) const override;
    void set(const std::optional<QString>& text, const QString& service, const QString& account) override;

private:
    std::shared_ptr<Platform::SecureStore> m_store;
};

} // namespace DataLayer

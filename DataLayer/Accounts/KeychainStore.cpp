/*
 * Forwards each read and write unchanged to the platform secure store, held through a shared
 * pointer that other owners may also hold.
 */
#include "DataLayer/Accounts/KeychainStore.h"

namespace DataLayer {

KeychainStore::KeychainStore(std::shared_ptr<Platform::SecureStore> store) : m_store(std::move(store)) {}

std::optional<QString> KeychainStore::string(const QString& service, const QString& account) const
{
    return m_store->text(service, account);
}

void KeychainStore::set(const std::optional<QString>& text, const QString& service, const QString& account)
{
    m_store->set(text, service, account);
}

} // namespace DataLayer

#include "DataLayer/Api/APICredentials.h"

namespace DataLayer {

APICredentialsStore::APICredentialsStore(std::optional<APICredentials> initial) : m_current(std::move(initial)) {}

std::optional<APICredentials> APICredentialsStore::credentials() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

void APICredentialsStore::set(std::optional<APICredentials> credentials)
{
    QMutexLocker lock(&m_mutex);
    m_current = std::move(credentials);
}

} // namespace DataLayer

/*
 * Guards one optional set of credentials with a mutex, and reads fields out of a copy an operation
 * took, treating absence as signed out.
 */
#include "DataLayer/Api/APICredentials.h"

#include "DataLayer/Api/APIError.h"

namespace DataLayer {

APICredentialsStore::APICredentialsStore(std::optional<APICredentials> initial) : m_current(std::move(initial)) {}

std::optional<APICredentials> APICredentialsStore::credentials() const
{
    QMutexLocker lock(&m_mutex);
    // Returned by value under the lock, so the caller's copy stays whole after a later set.
    return m_current;
}

void APICredentialsStore::set(std::optional<APICredentials> credentials)
{
    QMutexLocker lock(&m_mutex);
    m_current = std::move(credentials);
}

qint64 userIdOf(const std::optional<APICredentials>& credentials)
{
    return credentials ? credentials->userId : 0;
}

std::optional<QString> accountIdOf(const std::optional<APICredentials>& credentials)
{
    if (!credentials)
        return std::nullopt;
    return credentials->accountId;
}

QString requiredAccountId(const std::optional<APICredentials>& credentials)
{
    // The same 403 "No account" failure as requireViewer.
    if (!credentials)
        throw APIError::server(403, QStringLiteral("No account"));
    return credentials->accountId;
}

} // namespace DataLayer

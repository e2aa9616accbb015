#pragma once

#include <QMutex>
#include <QString>
#include <optional>

namespace DataLayer {

// The signed-in account that requests carry.
struct APICredentials {
    QString accountId;
    std::optional<QString> accessToken;
    // The device user's numeric id; never sent as a header.
    qint64 userId = 0;

    bool operator==(const APICredentials&) const = default;
};

// Holds the current credentials, shared by the network client, the caching client and the repositories.
// Reads hand out a whole copy, so a request carries either the old or the new credentials, never a mix.
// Thread-safe.
class APICredentialsStore {
public:
    explicit APICredentialsStore(std::optional<APICredentials> initial = std::nullopt);

    std::optional<APICredentials> credentials() const;
    // None: requests go out without account headers.
    void set(std::optional<APICredentials> credentials);

private:
    mutable QMutex m_mutex;
    std::optional<APICredentials> m_current;
};

// Readings of the credentials an operation took from the store: the user id (0 when signed out), the account
// id (none when signed out), and the account id that an operation needs (APIError::server 403 "No account",
// before anything is sent, when signed out).
qint64 userIdOf(const std::optional<APICredentials>& credentials);
std::optional<QString> accountIdOf(const std::optional<APICredentials>& credentials);
QString requiredAccountId(const std::optional<APICredentials>& credentials);

} // namespace DataLayer

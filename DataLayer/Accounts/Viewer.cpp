/*
 * Turns the store's optional credentials into required ones, failing with a 403 server error when
 * none are set.
 */
#include "DataLayer/Accounts/Viewer.h"

#include "DataLayer/Api/APIError.h"

namespace DataLayer {

APICredentials requireViewer(const APICredentialsStore& credentials)
{
    std::optional<APICredentials> current = credentials.credentials();
    if (!current)
        throw APIError::server(403, noAccountMessage);
    return std::move(*current);
}

} // namespace DataLayer

#pragma once

#include "DataLayer/Api/APICredentials.h"

#include <QString>

namespace DataLayer {

inline const QString noAccountMessage = QStringLiteral("No account");

// The signed-in account's credentials, for operations that act as it. Throws APIError::server(403, "No account")
// when nobody is signed in, before anything is sent.
APICredentials requireViewer(const APICredentialsStore& credentials);

} // namespace DataLayer

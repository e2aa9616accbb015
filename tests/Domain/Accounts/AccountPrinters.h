#pragma once

// Readable failure messages for accounts and sessions.

#include "Domain/Accounts/Session.h"

#include <QJsonDocument>
#include <ostream>

namespace Domain {

inline void PrintTo(const Account& account, std::ostream* out)
{
    *out << QJsonDocument(account.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const Session& session, std::ostream* out)
{
    *out << QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace Domain

#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "Domain/Accounts/Role.h"

#include <QString>

namespace DataLayer {

// The staff endpoints of the app's server: how each request is built.
namespace AdminWebService {
APIRequest ban(const QString& accountId, const QString& moderatorId);
APIRequest removeProfilePicture(const QString& accountId);
APIRequest boost(qint64 templateId, const QString& accountId);
APIRequest pinToTrending(qint64 templateId, const QString& topic, qint64 hours);
APIRequest unpinFromTrending(qint64 templateId);
APIRequest hideTopic(const QString& id);
// Sent as a rejecting review of the template.
APIRequest deleteTemplate(qint64 templateId, const QString& accountId);
// The terms travel as the template's title.
APIRequest updateSearchTerms(const QString& terms, qint64 templateId, const QString& accountId);
APIRequest removeFromPopular(const QString& memeId);
} // namespace AdminWebService

namespace RoleWebService {
APIRequest roleMembers();
APIRequest roleHistory(const QString& accountId);
APIRequest setRole(Domain::Role role, bool on, const QString& accountId);
} // namespace RoleWebService

} // namespace DataLayer

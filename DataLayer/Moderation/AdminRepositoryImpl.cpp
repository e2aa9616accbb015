/*
 * Carries the staff and role operations to the server through MemeAPI. Role reads decode an
 * optional envelope and map it to domain values. Staff actions build a request with
 * AdminWebService and hand it to one of two senders that differ only in how strictly the answer's
 * status is read. Actions that name the acting moderator look that id up in the credential store
 * while the request is built.
 */
#include "DataLayer/Moderation/AdminRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Moderation/AdminWebService.h"
#include "DataLayer/Moderation/RoleWireRecords.h"
#include "Domain/Accounts/AdminError.h"

namespace DataLayer {

namespace {

// Operations whose answer may carry no envelope.
Support::Task<void> sendStaffAction(std::shared_ptr<MemeAPI> api, APIRequest request)
{
    const QByteArray answer = co_await api->send(request);
    // The status is checked only when it can be read, so an answer with no envelope counts as
    // done.
    checkStatusIfReadable(answer);
}

// Operations whose answer is always an envelope.
Support::Task<void> sendCheckedStaffAction(std::shared_ptr<MemeAPI> api, APIRequest request)
{
    const QByteArray answer = co_await api->send(request);
    checkStatus(answer);
}

} // namespace

AdminRepositoryImpl::AdminRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

QString AdminRepositoryImpl::actingAccountId() const
{
    const std::optional<QString> accountId = accountIdOf(m_credentials->credentials());
    if (!accountId)
        throw Domain::AdminError(Domain::AdminError::Kind::notAllowed);
    return *accountId;
}

Support::Task<QList<Domain::RoleMember>> AdminRepositoryImpl::roleMembers()
{
    // The API pointer is copied into the coroutine frame, which keeps it alive across the await
    // even if the repository goes away.
    const auto api = m_api;
    const QByteArray answer = co_await api->send(RoleWebService::roleMembers());
    QList<Domain::RoleMember> members;
    // No envelope gives an empty list; rows mapRoleMember cannot map are dropped, not reported.
    const auto rows = decodeEnvelopeIfPresent<QList<Lossy<RoleMemberDTO>>>(answer);
    if (rows) {
        for (const RoleMemberDTO& row : kept(*rows)) {
            if (std::optional<Domain::RoleMember> member = mapRoleMember(row))
                members.append(std::move(*member));
        }
    }
    co_return members;
}

Support::Task<Domain::RoleHistory> AdminRepositoryImpl::roleHistory(QString accountId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(RoleWebService::roleHistory(accountId));
    const std::optional<RoleHistoryDTO> history = decodeEnvelopeIfPresent<RoleHistoryDTO>(answer);
    // An answer without a history body is a decoding error, not an empty history.
    if (!history)
        throw APIError::decoding(QStringLiteral("roles/history.php without an account"));
    co_return mapRoleHistory(*history);
}

Support::Task<Domain::Account> AdminRepositoryImpl::setRole(Domain::Role role, bool on, QString accountId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(RoleWebService::setRole(role, on, accountId));
    const std::optional<RoleSetDTO> set = decodeEnvelopeIfPresent<RoleSetDTO>(answer);
    if (!set)
        throw APIError::decoding(QStringLiteral("roles/set.php without the account"));
    co_return mapAccount(set->account);
}

Support::Task<void> AdminRepositoryImpl::ban(QString accountId)
{
    // Not a coroutine: actingAccountId() runs while the request is built, so
    // AdminError::notAllowed escapes from this call itself, before any task exists or anything is
    // sent.
    return sendStaffAction(m_api, AdminWebService::ban(accountId, actingAccountId()));
}

Support::Task<void> AdminRepositoryImpl::removeProfilePicture(QString accountId)
{
    // Needs no acting id, so it cannot fail before sending; its answer goes through the strict
    // status check.
    return sendCheckedStaffAction(m_api, AdminWebService::removeProfilePicture(accountId));
}

Support::Task<void> AdminRepositoryImpl::boost(qint64 templateId)
{
    return sendStaffAction(m_api, AdminWebService::boost(templateId, actingAccountId()));
}

Support::Task<void> AdminRepositoryImpl::pinToTrending(qint64 templateId, QString topic, qint64 hours)
{
    return sendCheckedStaffAction(m_api, AdminWebService::pinToTrending(templateId, topic, hours));
}

Support::Task<void> AdminRepositoryImpl::unpinFromTrending(qint64 templateId)
{
    return sendCheckedStaffAction(m_api, AdminWebService::unpinFromTrending(templateId));
}

Support::Task<void> AdminRepositoryImpl::hideTopic(QString id)
{
    return sendCheckedStaffAction(m_api, AdminWebService::hideTopic(id));
}

Support::Task<void> AdminRepositoryImpl::deleteTemplate(qint64 templateId)
{
    return sendStaffAction(m_api, AdminWebService::deleteTemplate(templateId, actingAccountId()));
}

Support::Task<void> AdminRepositoryImpl::updateSearchTerms(QString terms, qint64 templateId)
{
    return sendStaffAction(m_api, AdminWebService::updateSearchTerms(terms, templateId, actingAccountId()));
}

Support::Task<void> AdminRepositoryImpl::removeFromPopular(QString memeId)
{
    // Unlike ban, it names no moderator and so works without a signed-in account.
    return sendStaffAction(m_api, AdminWebService::removeFromPopular(memeId));
}

} // namespace DataLayer

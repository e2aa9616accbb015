/*
 * Supplies test doubles for the session layer. account() builds a bare Account from an id and a
 * temporary flag. FakeSessions keeps one Session in memory that restore returns and save replaces,
 * and it logs every call by name. Its fields set the outcomes: deviceUser, temporary and fetched
 * are what the fetch and create calls return. linkFails, createFails, or an empty deviceUser or
 * fetched make the matching call throw Support::Error instead.
 */
#pragma once

#include "Domain/Accounts/SessionRepository.h"
#include "Support/Errors.h"

#include <QStringList>
#include <optional>

namespace AccountsTesting {

inline Domain::Account account(QString id, bool temporary = false)
{
    return Domain::Account{.id = std::move(id), .isTemporary = temporary};
}

// A session store in memory that records every call; each server call fails with `failure` when set.
class FakeSessions final : public Domain::SessionRepository {
public:
    Domain::Session stored;
    // Every saved session in order, so a test can check that nothing was saved.
    QList<Domain::Session> saves;
    QStringList calls;

    // Defaults to user 42, the id the auth tests expect in their requests.
    std::optional<Domain::DeviceUser> deviceUser = Domain::DeviceUser{42, true, false};
    Domain::Account temporary = account(QStringLiteral("T2"), true);
    std::optional<Domain::Account> fetched;
    // When true, linkTemporary still logs the call before throwing, so the attempt stays visible
    // in calls.
    bool linkFails = false;
    bool createFails = false;

    Support::Task<Domain::Session> restore() override
    {
        calls << "restore";
        co_return Domain::Session(stored); // a copy: QCoro moves from a named member
    }
    Support::Task<void> save(Domain::Session session) override
    {
        calls << "save";
        stored = session;
        saves.append(session);
        co_return;
    }
    Support::Task<Domain::DeviceUser> fetchDeviceUser() override
    {
        calls << "fetchDeviceUser";
        if (!deviceUser)
            throw Support::Error(QStringLiteral("no device user"));
        co_return Domain::DeviceUser(*deviceUser);
    }
    Support::Task<Domain::Account> createTemporaryAccount(qint64 userId) override
    {
        calls << QStringLiteral("createTemporaryAccount %1").arg(userId);
        if (createFails)
            throw Support::Error(QStringLiteral("no temporary account"));
        co_return Domain::Account(temporary);
    }
    Support::Task<Domain::Account> fetchAccount(QString id) override
    {
        calls << "fetchAccount " + id;
        if (!fetched)
            throw Support::Error(QStringLiteral("offline"));
        co_return Domain::Account(*fetched);
    }
    Support::Task<void> linkTemporary(QString temporaryId, QString accountId) override
    {
        calls << "link " + temporaryId + " " + accountId;
        if (linkFails)
            throw Support::Error(QStringLiteral("link refused"));
        co_return;
    }
    Support::Task<void> forgetAppleCredential() override
    {
        calls << "forgetAppleCredential";
        co_return;
    }
};

} // namespace AccountsTesting

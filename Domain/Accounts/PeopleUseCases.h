#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Accounts/SessionRepository.h"
#include "Domain/App/NotificationRequesting.h"
#include "Domain/Feed/Moderation/ReportReason.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QSet>
#include <memory>
#include <optional>

namespace Domain {

// An account with whether the signed-in user follows it.
struct Person {
    Account account;
    bool follows = false;

    const QString& id() const { return account.id; }
    bool operator==(const Person&) const = default;
};

// The social graph on the server, as the signed-in user sees it. Implemented by the data layer.
class PeopleRepository {
public:
    virtual ~PeopleRepository() = default;
    virtual Support::Task<void> follow(QString accountId) = 0;
    virtual Support::Task<void> unfollow(QString accountId) = 0;
    // An empty filter matches everybody.
    virtual Support::Task<QList<Account>> followers(QString of, QString matching) = 0;
    virtual Support::Task<QList<Account>> following(QString of, QString matching) = 0;
    virtual Support::Task<QList<Account>> suggestions() = 0;
    // The server marks whom the signed-in user follows.
    virtual Support::Task<QList<Person>> search(QString query) = 0;
    virtual Support::Task<QList<Account>> accounts(QList<QString> emails) = 0;
    virtual Support::Task<void> block(QString accountId) = 0;
    virtual Support::Task<void> unblock(QString accountId) = 0;
    virtual Support::Task<QList<Account>> blocked() = 0;
    virtual Support::Task<void> report(QString accountId, ReportReason reason, std::optional<QString> note) = 0;

    Support::Task<QList<Account>> followers(QString of) { return followers(std::move(of), QString()); }
    Support::Task<QList<Account>> following(QString of) { return following(std::move(of), QString()); }
};

class PeopleUseCases {
public:
    virtual ~PeopleUseCases() = default;
    virtual Support::Task<void> follow(Account account) = 0;
    virtual Support::Task<void> unfollow(Account account) = 0;
    virtual Support::Task<QList<Person>> followers(Account of, QString matching) = 0;
    virtual Support::Task<QList<Person>> following(Account of, QString matching) = 0;
    // Never the signed-in user nor anyone followed.
    virtual Support::Task<QList<Person>> suggestions() = 0;
    virtual Support::Task<QList<Person>> search(QString query) = 0;
    virtual Support::Task<QList<Person>> friends(QList<QString> emails) = 0;
    virtual Support::Task<void> block(Account account) = 0;
    virtual Support::Task<void> unblock(Account account) = 0;
    virtual Support::Task<QList<Account>> blocked() = 0;
    virtual Support::Task<void> report(Account account, ReportReason reason, std::optional<QString> note) = 0;
    // The accounts whose content the signed-in user trusts: those followed and the user's own. Never fails.
    virtual Support::Task<QSet<QString>> trustedAccountIds() = 0;

    Support::Task<QList<Person>> followers(Account of) { return followers(std::move(of), QString()); }
    Support::Task<QList<Person>> following(Account of) { return following(std::move(of), QString()); }
};

// Keeps the ids of the accounts the signed-in user follows, loaded once per account and labelled with it:
// a cache is used, and changed by follows, unfollows, blocks and searches, only for the account it was loaded
// for, and dropped when another account signs in, so one account never sees another's follows.
// Confined to the main thread; must be held by a shared_ptr, which each operation keeps while it waits.
class PeopleUseCasesImpl final : public PeopleUseCases, public std::enable_shared_from_this<PeopleUseCasesImpl> {
public:
    PeopleUseCasesImpl(std::shared_ptr<PeopleRepository> repository, std::shared_ptr<SessionRepository> sessions,
                       std::shared_ptr<NotificationRequesting> notifications);

    using PeopleUseCases::followers;
    using PeopleUseCases::following;

    Support::Task<void> follow(Account account) override;
    Support::Task<void> unfollow(Account account) override;
    Support::Task<QList<Person>> followers(Account of, QString matching) override;
    Support::Task<QList<Person>> following(Account of, QString matching) override;
    Support::Task<QList<Person>> suggestions() override;
    Support::Task<QList<Person>> search(QString query) override;
    Support::Task<QList<Person>> friends(QList<QString> emails) override;
    Support::Task<void> block(Account account) override;
    Support::Task<void> unblock(Account account) override;
    Support::Task<QList<Account>> blocked() override;
    Support::Task<void> report(Account account, ReportReason reason, std::optional<QString> note) override;
    Support::Task<QSet<QString>> trustedAccountIds() override;

private:
    struct FollowedIds {
        QString accountId;
        QSet<QString> ids;
    };

    Support::Task<QString> requireOtherSignedInUser(Account target);
    Support::Task<QSet<QString>> followedIds();
    Support::Task<QSet<QString>> followedIds(QString accountId);
    Support::Task<QList<Person>> people(QList<Account> accounts);
    // Changes the cache only when it belongs to `accountId`.
    void updateFollowed(const QString& accountId, const QString& target, bool follows);

    std::shared_ptr<PeopleRepository> m_repository;
    std::shared_ptr<SessionRepository> m_sessions;
    std::shared_ptr<NotificationRequesting> m_notifications;
    std::optional<FollowedIds> m_followed;
};

} // namespace Domain
